// quillon copy|move|delete|rename: fills TFOperation from the command line and runs it on
// the file-operation engine, asking its questions on the terminal.
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "console.h"
#include "messages.h"
#include "name_escaping.h"
#include "quillon/f_operation.h"
#include "quillon/platform/file_operation_failure.h"
#include "terminal_file_operation_ui.h"
#include "thread_option.h"

namespace quillon::cli {
namespace {

using F = TOperationFlag;

// The switches, each with the flag it sets.
struct FlagOption {
  F flag;
  Option option;
};

// The one place that ties a switch to its flag: MakeOptions copies the option halves into the
// parser's tables, and RunFileOperation walks the rows to set the flags. A new row here needs no
// change in either.
constexpr FlagOption kFlagOptions[] = {
    {F::ofAllowUndo, {"undo", "", "delete into the trash, so the file manager can restore it"}},
    {F::ofNoConfimation, {"yes", "", "answer yes to every question (overwrite, delete, make folders)"}},
    {F::ofRenameOnCollision,
     {"rename-on-collision", "", "give an item whose name is taken a free name (\"name (2).ext\")"}},
    {F::ofFileOnly, {"files-only", "", "a wildcard matches files only"}},
    {F::ofNoConfirmMkDir, {"no-mkdir-confirm", "", "make a missing target folder without asking"}},
    {F::ofMultiDestFiles, {"multi-dest", "", "one target per source"}},
    {F::ofSilent, {"silent", "", "no progress bar"}},
    {F::ofSimpleProgress, {"simple-progress", "", "a progress bar without file names"}},
    {F::ofNoErrorUI,
     {"no-error-ui", "",
      "stop at the first failure and report it when the command ends,\nrather than ask whether to skip it, "
      "retry it or cancel"}},
};

// The switches, then the options with a value; a rename, which works in one folder, has no
// threads to choose.
template <bool kWithThreads>
constexpr auto MakeOptions() {
  // Nine switches plus the title make 10 entries, and the thread option makes 11. The size follows
  // the table, so no entry is left blank.
  std::array<Option, std::size(kFlagOptions) + (kWithThreads ? 2 : 1)> options{};
  for (std::size_t i = 0; i < std::size(kFlagOptions); ++i) options[i] = kFlagOptions[i].option;
  options[std::size(kFlagOptions)] = {"title", "TEXT", "the progress bar's title"};
  // Without threads the last entry is the title, which this assignment would overwrite; hence the
  // compile-time condition.
  if constexpr (kWithThreads) options.back() = kThreadsOption;
  return options;
}
constexpr auto kOptions = MakeOptions<true>();
constexpr auto kRenameOptions = MakeOptions<false>();

// Shared by all four specs, so wording changed here changes for copy, move, delete and rename
// alike.
constexpr std::string_view kDescription =
    "copy and move put every SOURCE into the folder TARGET (made when missing, after asking);\n"
    "with --multi-dest the arguments are SOURCE... TARGET..., each source going to its own target.\n"
    "A SOURCE may end in a wildcard (\"*.txt\"). Questions are read from standard input; no\n"
    "answer means no. Ctrl-C cancels: the file being written is removed (on Windows the item at\n"
    "work is finished first), and what comes after it is not done.\n";

constexpr std::string_view kNotes =
    "Exit status: 0 when everything asked was done, 1 on a failure or a cancel, 2 on a usage error.\n";

constexpr CommandSpec kCopy{"copy", "[OPTIONS] SOURCE... TARGET\n[OPTIONS] --multi-dest SOURCE... TARGET...",
                            kDescription, kOptions, kNotes};
constexpr CommandSpec kMove{"move", "[OPTIONS] SOURCE... TARGET\n[OPTIONS] --multi-dest SOURCE... TARGET...",
                            kDescription, kOptions, kNotes};
constexpr CommandSpec kDelete{"delete", "[OPTIONS] SOURCE...", kDescription, kOptions, kNotes};
// Differs from the other specs in its option table, which has no thread option.
constexpr CommandSpec kRename{"rename", "[OPTIONS] SOURCE NEW-NAME", kDescription, kRenameOptions, kNotes};

// "1 item", "3 items".
std::string ItemCount(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " item" : " items");
}

// Why a question went unanswered, and what would have answered it.
std::string NoAnswerMessage(QuestionRecord::Question question) {
  // The base text stands alone for a failure question, for which no switch is suggested; the other
  // questions add the switches that would have settled them.
  std::string message = "no answer could be asked, as standard input is not a terminal";
  switch (question) {
    case QuestionRecord::Question::kMakeFolder:
      return message + "; --no-mkdir-confirm or --yes would make the missing folder";
    case QuestionRecord::Question::kCollision:
      return message +
             "; --yes would overwrite what is there, --rename-on-collision would give the new item a free "
             "name";
    case QuestionRecord::Question::kDelete:
      return message + "; --yes would delete without asking";
    case QuestionRecord::Question::kFailure:
    case QuestionRecord::Question::kNone:
      break;
  }
  return message;
}

// The common body of the four commands: parses the options, sorts the paths into sources and
// targets, runs the engine, then turns the outcome into messages and an exit status. The checks of
// the arguments all return before Execute, so a usage error leaves the files untouched.
int RunFileOperation(const CommandSpec& spec, TFileOperation operation, Args raw_args) {
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(spec, raw_args, args)) return *done;
  TOpFlag flags;
  for (const FlagOption& option : kFlagOptions)
    if (args.Has(option.option.name)) flags.Include(option.flag);
  const std::string title(args.Value("title").value_or(""));
  unsigned threads = 0;
  if (const std::optional<int> done = ReadThreads(spec, args, threads)) return *done;
  // The component's lists are filled from these owned strings, and the paths are used again below
  // for the folder note.
  const std::vector<std::string> paths(args.Positionals().begin(), args.Positionals().end());

  TFOperation op(nullptr);
  op.SetOperation(operation);
  op.SetFlags(flags);
  op.SetProgressTitle(title);
  for (const std::string& path : paths)
    if (path.empty()) return UsageError(spec, "an empty path names nothing");
  const bool multi = flags.Contains(TOperationFlag::ofMultiDestFiles);
  // Tested before --multi-dest, so a delete takes every path as a source whatever the switches
  // say.
  if (operation == TFileOperation::oDelete) {
    if (paths.empty()) return UsageError(spec, "no SOURCE given");
    for (const std::string& path : paths) op.Source()->Add(path);
  } else if (multi || operation == TFileOperation::oRename) {
    if (paths.size() < 2 || paths.size() % 2 != 0)
      return UsageError(spec,
                        multi ? "--multi-dest needs as many targets as sources" : "expected SOURCE NEW-NAME");
    // The first half are sources and the second half their targets, paired by position: "a b x y"
    // gives half = 2, so a goes to x and b to y. The even count checked above leaves no path
    // without a partner.
    const std::size_t half = paths.size() / 2;
    for (std::size_t i = 0; i < half; ++i) {
      op.Source()->Add(paths[i]);
      op.Distination()->Add(paths[half + i]);
    }
  } else {
    if (paths.size() < 2) return UsageError(spec, "expected SOURCE... TARGET");
    // Stops one short of the end, as the last path is the target folder: "a b dir" adds a and b as
    // sources.
    for (std::size_t i = 0; i + 1 < paths.size(); ++i) op.Source()->Add(paths[i]);
    op.Distination()->Add(paths.back());
  }

  // Answers are read a byte at a time, so that the wait for one can watch for Ctrl-C too.
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  // Declared outside the UI and before the engine, because the UI is handed a pointer to it and
  // the record is read after the run to explain why a question went unanswered.
  QuestionRecord questions;
  std::string make_folder_note;
  // With one plain source, "copy a b" may have been meant to create a file called b, yet a missing
  // b would be made as a folder. The note lets the question say so. A wildcard can match several
  // items, and --multi-dest already names each target, so neither gets the note.
  if (!multi && operation != TFileOperation::oDelete && operation != TFileOperation::oRename &&
      paths.size() == 2 && paths[0].find_first_of("*?") == std::string::npos)
    make_folder_note = " and " + std::string(spec.name) + " " + Quoted(paths[0]) + " into it (to " +
                       std::string(spec.name) + " it to that name instead, use --multi-dest)";
  const std::unique_ptr<platform::ReportingFileOperationEngine> engine =
      platform::MakeSystemFileOperationEngine(
          [&](platform::HWND) {
            auto ui = std::make_unique<TerminalFileOperationUi>(std::string(spec.name), &questions);
            ui->SetMakeFolderNote(make_folder_note);
            return ui;
          },
          threads);
  // The component gets a bare pointer while the unique_ptr keeps ownership, so the engine must
  // stay alive through Execute and while its LastFailure is read.
  op.SetEngine(engine.get());
  bool done;
  {
    // The inner block ends this object's life as soon as Execute returns, before the outcome is
    // looked at.
    InterruptCancels interrupt_cancels;
    done = op.Execute();
  }
  const platform::FileOperationFailure& failure = engine->LastFailure();
  // Looked at before `done`, so a Ctrl-C is reported as such whatever result the operation
  // returned.
  if (CancelWasRequested()) {
    // Ctrl-C: the operation stopped at its next check; end as Ctrl-C ends a program, so that
    // the shell sees it and a loop around the command stops.
    Report(spec.name, "cancelled by Ctrl-C");
    EndAsInterrupted();
  }
  if (!done) {
    // A cancel has two causes: a question nobody could answer, which gets advice on switches, or
    // the user's own choice.
    if (failure.code == platform::kFileOperationCancelled) {
      Report(spec.name, questions.unanswered != QuestionRecord::Question::kNone
                            ? NoAnswerMessage(questions.unanswered)
                            : std::string("cancelled by the user"));
    } else if (flags.Contains(TOperationFlag::ofNoErrorUI)) {
      // Otherwise the terminal UI has shown the failure already.
      Report(spec.name, TerminalFileOperationUi::ToolStyle(failure.reason));
    }
    // What the stop left undone, with what was skipped before it.
    if (failure.not_done > 0) {
      // With not_done 3 and skipped 1 this reads "3 items not done (1 skipped)".
      std::string message = ItemCount(failure.not_done) + " not done";
      if (failure.skipped > 0) message += " (" + std::to_string(failure.skipped) + " skipped)";
      Report(spec.name, message);
    }
    return 1;
  }
  // Execute can succeed although items were skipped; that still counts as a failure for the exit
  // status. Advice is added only when an unanswered collision question was recorded.
  if (failure.skipped > 0) {
    std::string message = ItemCount(failure.skipped) + " not done (skipped)";
    if (questions.unanswered == QuestionRecord::Question::kCollision)
      message += "; " + NoAnswerMessage(questions.unanswered);
    Report(spec.name, message);
    return 1;
  }
  // Whatever else the component says was left undone.
  if (op.Aborted()) {
    Report(spec.name, "some items were not done");
    return 1;
  }
  // Reached only when Execute succeeded, nothing was skipped and the component does not report
  // itself aborted.
  return 0;
}

}  // namespace

int RunCopy(Args args) {
  return RunFileOperation(kCopy, TFileOperation::oCopy, args);
}

int RunMove(Args args) {
  return RunFileOperation(kMove, TFileOperation::oMove, args);
}

int RunDelete(Args args) {
  return RunFileOperation(kDelete, TFileOperation::oDelete, args);
}

int RunRename(Args args) {
  return RunFileOperation(kRename, TFileOperation::oRename, args);
}

}  // namespace quillon::cli
