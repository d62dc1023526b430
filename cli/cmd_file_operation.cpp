// quillon copy|move|delete|rename: fills TFOperation from the command line and runs it on
// the file-operation engine, asking its questions on the terminal.
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "quillon/f_operation.h"
#include "quillon/platform/posix_file_operation_engine.h"
#include "quillon/platform/terminal_file_operation_ui.h"

namespace quillon::cli {
namespace {

constexpr const char* kUsage =
    "usage: quillon copy|move [OPTIONS] SOURCE... TARGET\n"
    "       quillon delete [OPTIONS] SOURCE...\n"
    "       quillon rename [OPTIONS] SOURCE NEW-NAME\n"
    "\n"
    "copy and move put every SOURCE into the folder TARGET (made when missing, after asking);\n"
    "with --multi-dest the arguments are SOURCE... TARGET..., each source going to its own target.\n"
    "A SOURCE may end in a wildcard (\"*.txt\"). Questions are read from standard input; no\n"
    "answer means no. Ctrl-C cancels: the file being written is removed, the rest stays.\n"
    "\n"
    "options:\n"
    "  --undo                 delete into the trash, so the file manager can restore it\n"
    "  --yes                  answer yes to every question (overwrite, delete, make folders)\n"
    "  --rename-on-collision  give an item whose name is taken a free name (\"name (2).ext\")\n"
    "  --files-only           a wildcard matches files only\n"
    "  --no-mkdir-confirm     make a missing target folder without asking\n"
    "  --multi-dest           one target per source\n"
    "  --silent               no progress bar\n"
    "  --simple-progress      a progress bar without file names\n"
    "  --no-error-ui          report a failure only when the command ends\n"
    "  --title TEXT           the progress bar's title\n"
    "\n"
    "exit status: 0 when everything asked was done, 1 on a failure or a cancel, 2 on a usage error.\n";

int Usage(const std::string& why) {
  std::fprintf(stderr, "quillon: %s\n%s", why.c_str(), kUsage);
  return 2;
}

extern "C" void OnInterrupt(int) {
  platform::TerminalFileOperationUi::RequestCancel();
}

// Ctrl-C asks the operation to stop cleanly; a second one ends the program at once.
class InterruptCancels {
 public:
  InterruptCancels() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &old_);
  }
  ~InterruptCancels() { sigaction(SIGINT, &old_, nullptr); }
  InterruptCancels(const InterruptCancels&) = delete;
  InterruptCancels& operator=(const InterruptCancels&) = delete;

 private:
  struct sigaction old_ {};
};

}  // namespace

int RunFileOperation(std::string_view verb, Args args) {
  TFileOperation operation = TFileOperation::oCopy;
  if (verb == "move") operation = TFileOperation::oMove;
  if (verb == "delete") operation = TFileOperation::oDelete;
  if (verb == "rename") operation = TFileOperation::oRename;

  TOpFlag flags;
  std::string title;
  std::vector<std::string> paths;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      paths.emplace_back(arg);
      continue;
    }
    using F = TOperationFlag;
    if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--undo") {
      flags.Include(F::ofAllowUndo);
    } else if (arg == "--yes") {
      flags.Include(F::ofNoConfimation);
    } else if (arg == "--rename-on-collision") {
      flags.Include(F::ofRenameOnCollision);
    } else if (arg == "--files-only") {
      flags.Include(F::ofFileOnly);
    } else if (arg == "--no-mkdir-confirm") {
      flags.Include(F::ofNoConfirmMkDir);
    } else if (arg == "--multi-dest") {
      flags.Include(F::ofMultiDestFiles);
    } else if (arg == "--silent") {
      flags.Include(F::ofSilent);
    } else if (arg == "--simple-progress") {
      flags.Include(F::ofSimpleProgress);
    } else if (arg == "--no-error-ui") {
      flags.Include(F::ofNoErrorUI);
    } else if (arg == "--title" || arg.substr(0, 8) == "--title=") {
      if (arg == "--title") {
        if (++i == args.size()) return Usage("--title needs a text");
        title = std::string(args[i]);
      } else {
        title = std::string(arg.substr(8));
      }
    } else {
      return Usage(std::string(verb) + ": unknown option '" + std::string(arg) + "'");
    }
  }

  TFOperation op(nullptr);
  op.SetOperation(operation);
  op.SetFlags(flags);
  op.SetProgressTitle(title);
  for (const std::string& path : paths)
    if (path.empty()) return Usage("an empty path names nothing");
  const bool multi = flags.Contains(TOperationFlag::ofMultiDestFiles);
  if (operation == TFileOperation::oDelete) {
    if (paths.empty()) return Usage("delete: no SOURCE given");
    for (const std::string& path : paths) op.Source()->Add(path);
  } else if (multi || operation == TFileOperation::oRename) {
    if (paths.size() < 2 || paths.size() % 2 != 0)
      return Usage(std::string(verb) + (multi ? ": --multi-dest needs as many targets as sources"
                                              : ": expected SOURCE NEW-NAME"));
    const std::size_t half = paths.size() / 2;
    for (std::size_t i = 0; i < half; ++i) {
      op.Source()->Add(paths[i]);
      op.Distination()->Add(paths[half + i]);
    }
  } else {
    if (paths.size() < 2) return Usage(std::string(verb) + ": expected SOURCE... TARGET");
    for (std::size_t i = 0; i + 1 < paths.size(); ++i) op.Source()->Add(paths[i]);
    op.Distination()->Add(paths.back());
  }

  platform::PosixFileOperationEngine engine(
      [](platform::HWND) { return std::make_unique<platform::TerminalFileOperationUi>(); });
  op.SetEngine(&engine);
  bool done;
  {
    InterruptCancels interrupt_cancels;
    done = op.Execute();
  }
  const platform::FileOperationFailure& failure = engine.LastFailure();
  if (!done) {
    // The terminal UI has shown a failure already, unless told not to; a cancel it never shows.
    if (flags.Contains(TOperationFlag::ofNoErrorUI) || failure.code == platform::kFileOperationCancelled)
      std::fprintf(stderr, "quillon: %s\n", failure.reason.c_str());
    return 1;
  }
  if (op.Aborted()) std::fputs("quillon: some items were skipped\n", stderr);
  return 0;
}

}  // namespace quillon::cli
