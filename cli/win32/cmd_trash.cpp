// quillon trash list|restore|empty|summary on Windows: the recycle bin, through the shell's
// own calls (platform/win32_recycle_bin.h), with the Linux command's shapes: one "DATE TIME
// PATH" line per item, restore by the path an item was deleted from, never over what is there.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "console.h"
#include "messages.h"
#include "name_escaping.h"
#include "quillon/platform/win32_recycle_bin.h"
#include "trash_age.h"

namespace quillon::cli {
namespace {

constexpr CommandSpec kList{
    .name = "trash list",
    .synopsis = "[--older-than DAYS]",
    .description =
        "Lists what the recycle bins of the drives hold, one item a line: the deletion date and\n"
        "time, a space, the path the item was deleted from. Oldest first.\n",
    .options = kOlderThanOptions,
};

constexpr CommandSpec kRestore{
    .name = "trash restore",
    .synopsis = "[--older-than DAYS] PATH...",
    .description =
        "Puts the item last deleted from each PATH back there, as Explorer's Restore does.\n"
        "Nothing is overwritten: while PATH exists, its item stays in the recycle bin.\n",
    .options = kOlderThanOptions,
    .notes = "Exit status: 0 when every PATH was restored, 1 otherwise, 2 for a usage error.\n",
};

constexpr CommandSpec kEmpty{
    .name = "trash empty",
    .synopsis = "[--older-than DAYS]",
    .description =
        "Deletes for good what the recycle bins hold, or with --older-than only the items\n"
        "deleted more than DAYS days ago, asking nothing.\n",
    .options = kOlderThanOptions,
};

// Has no --older-than: RunSummary prints totals that come ready-made, without a list of items to
// filter.
constexpr CommandSpec kSummary{
    .name = "trash summary",
    .synopsis = "",
    .description = "Tells how many items the recycle bins hold and how many bytes they take.\n",
};

// Reads the bin; a failure is reported under `command`.
bool ReadBin(std::string_view command, std::vector<platform::RecycledItem>& items) {
  if (platform::ListRecycleBin(items)) return true;
  // The reason is left in errno, which has to be read before another call changes it.
  Report(command, "cannot read the recycle bin: " + Why(errno));
  return false;
}

// Prints the items in the order ListRecycleBin returns them. Nothing is sorted here, so the
// "oldest first" of the help text depends on that call.
int RunList(Args raw_args) {
  ParsedArgs args;
  TrashAgeFilter filter;
  if (const std::optional<int> done = ParseTrashArgs(kList, raw_args, false, args, filter)) return *done;
  std::vector<platform::RecycledItem> items;
  if (!ReadBin(kList.name, items)) return 1;
  // Names are quoted only for a person at a terminal; a pipe or a file gets the path as it is, so
  // that a script need not undo any quoting.
  const bool terminal = IsTerminal(stdout);
  for (const platform::RecycledItem& item : items) {
    // An item without a known origin has no path to print and is left out, though 'trash empty'
    // still deletes it.
    if (item.original_path.empty() || !filter.Admits(item.deleted_at)) continue;
    std::printf("%s %s\n", item.deletion_date.c_str(),
                (terminal ? ShellQuoted(item.original_path) : item.original_path).c_str());
  }
  return FinishOutput(kList.name, 0);
}

// Filters the items by age first and looks up each PATH among those left. With --older-than, an
// item deleted too recently is therefore passed over, and an older one deleted from the same PATH
// can be restored in its place. A PATH that fails does not stop those after it; it only makes the
// exit status 1.
int RunRestore(Args raw_args) {
  ParsedArgs args;
  TrashAgeFilter filter;
  if (const std::optional<int> done = ParseTrashArgs(kRestore, raw_args, true, args, filter)) return *done;
  std::vector<platform::RecycledItem> items;
  if (!ReadBin(kRestore.name, items)) return 1;
  std::vector<platform::RecycledItem> admitted;
  // The bin is read once for all PATHs, and this list is not updated after a restore. A PATH given
  // twice is looked up in the same list again, and the outcome of RestoreRecycled tells what
  // became of the item.
  for (const platform::RecycledItem& item : items)
    if (filter.Admits(item.deleted_at)) admitted.push_back(item);
  int status = 0;
  for (const std::string_view typed : args.Positionals()) {
    // Messages show the full path, since a relative PATH would not tell which folder was meant.
    const std::string shown = Quoted(platform::FullPathName(std::string(typed)));
    const platform::RecycledItem* found = platform::LastDeletedFrom(admitted, std::string(typed));
    if (found == nullptr) {
      Report(kRestore.name, "nothing in the recycle bin was deleted from " + shown);
      status = 1;
      continue;
    }
    // The continue under kDone goes on to the next PATH; every other case breaks out to the line
    // that sets the status to 1. A new outcome needs a case of its own, or it would count as a
    // failure without a message.
    switch (platform::RestoreRecycled(*found)) {
      case platform::RecycleOutcome::kDone:
        continue;
      case platform::RecycleOutcome::kPlaceTaken:
        Report(kRestore.name, "cannot restore " + shown + ": it exists, and nothing is overwritten");
        break;
      case platform::RecycleOutcome::kGone:
        Report(kRestore.name, "cannot restore " + shown + ": it left the recycle bin meanwhile");
        break;
      case platform::RecycleOutcome::kNotOffered:
        Report(kRestore.name,
               "cannot restore " + shown + ": the shell did not put it back (it offers no Restore here)");
        break;
      case platform::RecycleOutcome::kFailed:
        Report(kRestore.name, "cannot restore " + shown + ": " + Why(errno));
        break;
    }
    status = 1;
  }
  return status;
}

// Without --older-than one call empties everything. With it, the items are listed and erased one
// at a time, and one that cannot be erased is reported while the rest are still tried.
int RunEmpty(Args raw_args) {
  ParsedArgs args;
  TrashAgeFilter filter;
  if (const std::optional<int> done = ParseTrashArgs(kEmpty, raw_args, false, args, filter)) return *done;
  // Tests whether the option was given, not its value: '--older-than 0' also goes item by item.
  if (!filter.by_age) {
    if (platform::EmptyRecycleBin()) return 0;
    Report(kEmpty.name, "cannot empty the recycle bin: " + Why(errno));
    return 1;
  }
  std::vector<platform::RecycledItem> items;
  if (!ReadBin(kEmpty.name, items)) return 1;
  int status = 0;
  for (const platform::RecycledItem& item : items) {
    // An item whose deletion time is unknown (-1) never passes an age filter, so it stays in the
    // bin.
    if (!filter.Admits(item.deleted_at)) continue;
    // An item without a known origin is named by its id, so that a message can still tell which
    // one it was.
    const std::string shown = Quoted(item.original_path.empty() ? item.id : item.original_path);
    switch (platform::EraseRecycled(item)) {
      case platform::RecycleOutcome::kDone:
      // An item that has already left the bin counts as done, since nothing remains to be deleted.
      case platform::RecycleOutcome::kGone:
        continue;
      case platform::RecycleOutcome::kNotOffered:
        Report(kEmpty.name, "cannot delete " + shown +
                                " for good: the shell did not (it deletes items one by one here only after "
                                "asking; 'quillon trash empty' empties the whole bin)");
        break;
      case platform::RecycleOutcome::kPlaceTaken:
      case platform::RecycleOutcome::kFailed:
        Report(kEmpty.name, "cannot delete " + shown + " for good: " + Why(errno));
        break;
    }
    status = 1;
  }
  return status;
}

int RunSummary(Args raw_args) {
  ParsedArgs args;
  TrashAgeFilter unused;
  // The parser wants a filter to fill, but the totals below do not depend on it.
  if (const std::optional<int> done = ParseTrashArgs(kSummary, raw_args, false, args, unused)) return *done;
  platform::RecycleBinSize size;
  if (!platform::QueryRecycleBin(size)) {
    Report(kSummary.name, "cannot read the recycle bin: " + Why(errno));
    return 1;
  }
  // Only exactly 1 takes the singular: "0 items, 0 bytes", but "1 item, 512 bytes".
  std::printf("%" PRId64 " %s, %" PRId64 " %s\n", size.items, size.items == 1 ? "item" : "items", size.bytes,
              size.bytes == 1 ? "byte" : "bytes");
  return FinishOutput(kSummary.name, 0);
}

// Each row ties a spec to the function that runs it. The function parses with the same spec, so
// the two must be changed together, or the help would describe other options than those accepted.
constexpr Subcommand kSubcommands[] = {
    {&kList, "list what the recycle bin holds", RunList},
    {&kRestore, "put items back where they were deleted from", RunRestore},
    {&kEmpty, "delete what the recycle bin holds for good", RunEmpty},
    {&kSummary, "count the items and bytes in the recycle bin", RunSummary},
};

}  // namespace

int RunTrash(Args args) {
  return RunSubcommand("trash", kSubcommands, args);
}

}  // namespace quillon::cli
