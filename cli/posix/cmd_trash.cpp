// quillon trash list|restore|empty: the home trash and the trashes of the mounted volumes,
// shared with trash-cli and the desktop's file managers (the same files, the same rules).
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "messages.h"
#include "name_escaping.h"
#include "quillon/f_operation.h"
#include "quillon/platform/file_system_calls.h"
#include "quillon/platform/posix_file_operation_engine.h"
#include "quillon/platform/trash_can.h"
#include "thread_option.h"
#include "trash_age.h"

namespace quillon::cli {
namespace {

constexpr CommandSpec kList{
    .name = "trash list",
    .synopsis = "[--older-than DAYS]",
    .description =
        "Lists what the home trash ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash) and the\n"
        "trashes of the mounted volumes hold, one item a line as trash-list writes it: the\n"
        "deletion date and time, a space, the path the item was deleted from. Oldest first.\n",
    .options = kOlderThanOptions,
};

constexpr CommandSpec kRestore{
    .name = "trash restore",
    .synopsis = "[--older-than DAYS] PATH...",
    .description =
        "Puts the item last deleted from each PATH back there, making missing folders on the way.\n"
        "Nothing is overwritten: while PATH exists, its item stays in the trash.\n",
    .options = kOlderThanOptions,
    .notes = "Exit status: 0 when every PATH was restored, 1 otherwise, 2 for a usage error.\n",
};

// An array cannot take in another one, so the age option is copied by its index. An option added
// to kOlderThanOptions reaches list and restore by itself, but has to be added here by hand.
constexpr Option kEmptyOptions[] = {kOlderThanOptions[0], kThreadsOption};

constexpr CommandSpec kEmpty{
    .name = "trash empty",
    .synopsis = "[--older-than DAYS] [--threads N]",
    .description =
        "Deletes for good what the trashes hold, or with --older-than only the items\n"
        "deleted more than DAYS days ago, as trash-empty DAYS does.\n",
    .options = kEmptyOptions,
};

// The items of `trashes`, oldest first.
std::vector<platform::TrashedItem> Everything(const std::vector<platform::TrashFolder>& trashes) {
  std::vector<platform::TrashedItem> items;
  for (const platform::TrashFolder& trash : trashes)
    for (platform::TrashedItem& item : platform::ListTrash(trash.folder, trash.topdir))
      items.push_back(std::move(item));
  // The dates compare as text, which gives time order for the form 2024-03-01T09:30:00. Equal
  // dates fall back to the path, and items equal in both keep the order in which the trashes
  // listed them. RunRestore relies on this order to find the latest deletion.
  std::stable_sort(items.begin(), items.end(),
                   [](const platform::TrashedItem& a, const platform::TrashedItem& b) {
                     return a.deletion_date != b.deletion_date ? a.deletion_date < b.deletion_date
                                                               : a.original_path < b.original_path;
                   });
  return items;
}

// The engine reads "*" and "?" in a source's last name as a pattern; a trashed item called
// so is given a plain name in the trash first. The path to hand the engine, or empty when
// that rename failed.
std::string PlainSource(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // Only the last name matters: "/t/files/a*b" needs a new name, "/t/f*s/ab" does not. Without any
  // slash, npos + 1 wraps to 0 and the whole text is searched.
  if (path.find_first_of("*?", slash + 1) == std::string::npos) return path;
  platform::FileSystemCalls& os = platform::CurrentFileSystemCalls();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The new name stays in the same folder, so the rename never crosses a file system. Process
    // 4321 tries ".quillon-trash-4321-0" first, then the same with 1, and so on up to 99.
    const std::string plain = path.substr(0, slash + 1) + ".quillon-trash-" + std::to_string(::getpid()) +
                              "-" + std::to_string(attempt);
    // RENAME_NOREPLACE makes a taken name fail with EEXIST instead of destroying what is there.
    // That error leads to the next number; any other would only repeat, so it ends the attempts.
    if (os.RenameAt(AT_FDCWD, path.c_str(), AT_FDCWD, plain.c_str(), RENAME_NOREPLACE) == 0) return plain;
    if (errno != EEXIST) break;
  }
  return {};
}

// Runs one operation of the engine, asking nothing and showing nothing: a collision is
// skipped, so nothing is ever overwritten. False, with the reason, when it was not done.
bool RunQuietly(TFileOperation operation, TOpFlag flags, const std::string& source, const std::string& target,
                std::string& why) {
  // Declared before `op`, which keeps a pointer to it, so the engine is destroyed after the
  // operation that uses it.
  platform::PosixFileOperationEngine engine(
      [](platform::HWND) { return std::make_unique<platform::SilentFileOperationUi>(); });
  TFOperation op(nullptr);
  op.SetEngine(&engine);
  op.SetOperation(operation);
  flags.Include(TOperationFlag::ofSilent);
  flags.Include(TOperationFlag::ofNoErrorUI);
  op.SetFlags(flags);
  op.Source()->Add(source);
  if (!target.empty()) op.Distination()->Add(target);
  const bool done = op.Execute();
  // A skipped collision still counts as executed and shows only as aborted, so both must be
  // checked before the caller may drop the item's record.
  if (done && !op.Aborted()) return true;
  why = !done ? Lowered(engine.LastFailure().reason)
              : "its place was taken meanwhile, and nothing is overwritten";
  return false;
}

// An item without an info file has an empty path and needs nothing. The result of the unlink is
// ignored, because the item itself is already back in place by then.
void RemoveInfo(const platform::TrashedItem& item) {
  if (!item.info_path.empty())
    platform::CurrentFileSystemCalls().UnlinkAt(AT_FDCWD, item.info_path.c_str(), 0);
}

int RunList(Args raw_args) {
  ParsedArgs args;
  TrashAgeFilter filter;
  if (const std::optional<int> done = ParseTrashArgs(kList, raw_args, false, args, filter)) return *done;
  // Names are quoted only for a person at a terminal; a pipe or file gets the paths unchanged, so
  // scripts can use them as they are.
  const bool terminal = platform::CurrentFileSystemCalls().IsATty(STDOUT_FILENO) == 1;
  for (const platform::TrashedItem& item : Everything(platform::AllTrashes())) {
    // Leaves out entries that lack either half: an info file without its content, or content whose
    // original path is unknown.
    if (item.files_path.empty() || item.original_path.empty() || !filter.Admits(item.deleted_at)) continue;
    std::string date = item.deletion_date;
    // "2024-03-01T09:30:00" is printed as "2024-03-01 09:30:00"; a date of another shape is
    // printed as it stands.
    if (date.size() > 10 && date[10] == 'T') date[10] = ' ';
    std::printf("%s %s\n", date.c_str(),
                (terminal ? ShellQuoted(item.original_path) : item.original_path).c_str());
  }
  return FinishOutput(kList.name, 0);
}

// Handles each PATH by itself: a failure is reported, sets the exit status to 1 and the loop goes
// on. The trash is listed once, before the loop, so a PATH given twice finds the same item again,
// but is then refused because the first round has put it back.
int RunRestore(Args raw_args) {
  ParsedArgs args;
  TrashAgeFilter filter;
  if (const std::optional<int> done = ParseTrashArgs(kRestore, raw_args, true, args, filter)) return *done;
  const std::vector<platform::TrashFolder> trashes = platform::AllTrashes();
  const std::vector<platform::TrashedItem> items = Everything(trashes);
  int status = 0;
  for (const std::string_view typed : args.Positionals()) {
    // The path is made full from the current folder and tidied as text, without following links or
    // needing the file to exist: in /home/u, "docs/../a.txt" becomes "/home/u/a.txt". The items'
    // paths are tidied the same way below, so the two can be compared as strings.
    std::string wanted = std::filesystem::absolute(std::string(typed)).lexically_normal().string();
    // "folder/" names the folder, as it does to the shell.
    while (wanted.size() > 1 && wanted.back() == '/') wanted.pop_back();
    const platform::TrashedItem* found = nullptr;
    for (const platform::TrashedItem& item : items)  // oldest first, so the last match is the latest
      if (!item.files_path.empty() && filter.Admits(item.deleted_at) &&
          std::filesystem::path(item.original_path).lexically_normal().string() == wanted)
        found = &item;
    const std::string shown = Quoted(wanted);
    if (found == nullptr) {
      Report(kRestore.name, "nothing in the trash was deleted from " + shown);
      status = 1;
      continue;
    }
    struct stat st {};
    // Links are not followed, so even a dangling link at PATH counts as existing. This check gives
    // the clear message; something that appears after it is still kept, because RunQuietly skips a
    // collision.
    if (platform::CurrentFileSystemCalls().FstatAt(AT_FDCWD, wanted.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      Report(kRestore.name, "cannot restore " + shown + ": it exists, and nothing is overwritten");
      status = 1;
      continue;
    }
    // This may already have renamed the item inside the trash, so the failure path below has to
    // undo it.
    const std::string source = PlainSource(found->files_path);
    // Shown only when PlainSource failed; RunQuietly puts its own reason here whenever it returns
    // false.
    std::string why = "cannot give the trashed item a plain name";
    TOpFlag flags;
    // The target is the item's own full path, not a folder to put it into.
    flags.Include(TOperationFlag::ofMultiDestFiles);
    flags.Include(TOperationFlag::ofNoConfirmMkDir);
    if (source.empty() || !RunQuietly(TFileOperation::oMove, flags, source, wanted, why)) {
      // Gives the item its trash name back, since its info file still refers to that one. It is
      // done only when a rename took place, and without replacing anything that has taken the name
      // meanwhile.
      if (!source.empty() && source != found->files_path)
        platform::CurrentFileSystemCalls().RenameAt(AT_FDCWD, source.c_str(), AT_FDCWD,
                                                    found->files_path.c_str(), RENAME_NOREPLACE);
      Report(kRestore.name, "cannot restore " + shown + ": " + why);
      status = 1;
      continue;
    }
    // The record goes only after the move has succeeded; removed earlier, a failed move would
    // leave an item whose origin nobody knows.
    RemoveInfo(*found);
    // The loop does not track which trash held the item, so each of them is told.
    for (const platform::TrashFolder& trash : trashes) platform::ForgetDirectorySize(trash, *found);
  }
  return status;
}

int RunEmpty(Args raw_args) {
  ParsedArgs args;
  TrashAgeFilter filter;
  if (const std::optional<int> done = ParseTrashArgs(kEmpty, raw_args, false, args, filter)) return *done;
  unsigned threads = 0;
  if (const std::optional<int> done = ReadThreads(kEmpty, args, threads)) return *done;
  int status = 0;
  for (const platform::TrashFolder& trash : platform::AllTrashes()) {
    // Each trash is listed and emptied on its own instead of through Everything, because the
    // deletion works on one trash with its own items.
    std::vector<platform::TrashedItem> items = platform::ListTrash(trash.folder, trash.topdir);
    // By age, only what has a readable date; otherwise everything, strays included.
    std::erase_if(items, [&](const platform::TrashedItem& item) { return !filter.Admits(item.deleted_at); });
    // One item that cannot be deleted does not stop the rest: each failure is reported, and the
    // remaining trashes are still emptied.
    for (const platform::TrashDeletionFailure& failure : platform::EmptyTrash(trash, items, threads)) {
      Report(kEmpty.name, "cannot delete " + Quoted(failure.path) + ": " + Lowered(failure.reason));
      status = 1;
    }
  }
  return status;
}

constexpr Subcommand kSubcommands[] = {
    {&kList, "list what the trash holds", RunList},
    {&kRestore, "put trashed items back where they were", RunRestore},
    {&kEmpty, "delete what the trash holds for good", RunEmpty},
};

}  // namespace

int RunTrash(Args args) {
  return RunSubcommand("trash", kSubcommands, args);
}

}  // namespace quillon::cli
