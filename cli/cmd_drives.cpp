// quillon drives: the drives the drive pickers list, one line each, and again after every
// change of the mount table with --watch.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "console.h"
#include "messages.h"
#include "name_escaping.h"
#include "quillon/platform/drives.h"

namespace quillon::cli {
namespace {

constexpr Option kOptions[] = {
    {"types", "LIST",
     "the kinds to list, separated by commas: removable, fixed, remote,\n"
     "cdrom, ramdisk, unknown, none (default: all but unknown and none)"},
    {"long", "", "letter, kind, label, display name and mount point, separated by TABs"},
    {"watch", "", "print the list again after every change of the drives, until interrupted"},
};

constexpr CommandSpec kSpec{
    .name = "drives",
    .synopsis = "[--types LIST] [--long] [--watch]",
    .description =
        "Lists the machine's drives as the drive pickers show them, in letter order: the letter\n"
        "and its colon, then the display name. On Linux a drive is a mounted file system that\n"
        "holds data; \"/\" is C, the others keep the letter they got while they stay mounted, and\n"
        "nothing is read from a network share, so a server that has gone away never holds the\n"
        "list up. On Windows the drives are the system's.\n",
    .options = kOptions,
    .notes = "Exit status: 0; 1 when --watch cannot watch the drives for changes; 2 for a wrong argument.\n",
};

// The kinds by type code.
constexpr std::string_view kKinds[] = {"unknown", "none", "removable", "fixed", "remote", "cdrom", "ramdisk"};
// Bit n stands for kKinds[n]: 4 + 8 + 16 + 32 + 64 = 124 sets bits 2 to 6 and leaves out unknown
// (bit 0) and none (bit 1). The order of kKinds must therefore stay in step with this value.
constexpr uint8_t kDefaultTypes = 124;  // removable to ramdisk

// The set of type codes a --types list names; the first unknown word in `bad` otherwise.
std::optional<uint8_t> ParseTypes(std::string_view list, std::string_view& bad) {
  // Gathers one bit per word: "fixed,cdrom" sets bit 3 (8) and bit 5 (32), giving 40. A repeated
  // word sets the same bit again and changes nothing.
  uint8_t types = 0;
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view word = list.substr(0, comma);
    bool known = false;
    for (size_t code = 0; code < std::size(kKinds); ++code)
      if (word == kKinds[code]) {
        types = static_cast<uint8_t>(types | (1u << code));
        known = true;
      }
    // An empty word matches no kind, so an empty list, a doubled comma and a trailing comma are
    // all refused. `bad` is a view into the caller's text, valid only as long as that text is.
    if (!known) {
      bad = word;
      return std::nullopt;
    }
    // Has to come before the prefix is removed: npos + 1 wraps to 0, so the last word would be
    // read again without end.
    if (comma == std::string_view::npos) return types;
    list.remove_prefix(comma + 1);
  }
}

void PrintList(platform::Drives& drives, uint8_t types, bool long_form, bool terminal) {
  for (char letter : platform::ListedLetters(drives, types)) {
    const std::string root = drives.RootPath(letter);
    std::string name;
    // A drive whose name cannot be had keeps its line, with an empty name, and the same goes for
    // the label below.
    if (!drives.GetDisplayName(root, name)) name.clear();
    if (!long_form) {
      std::printf("%c: %s\n", letter, FieldEscaped(name, terminal).c_str());
      continue;
    }
    // Type and label are asked for only in the long form, so the short list makes fewer calls per
    // drive.
    const uint32_t type = drives.GetDriveType(root);
    std::string label;
    if (!drives.GetVolumeLabel(root, label)) label.clear();
    // The type is checked against the table's size before it is used as an index; a code past
    // ramdisk is shown as unknown.
    std::printf("%c\t%s\t%s\t%s\t%s\n", letter, type < std::size(kKinds) ? kKinds[type].data() : "unknown",
                FieldEscaped(label, terminal).c_str(), FieldEscaped(name, terminal).c_str(),
                FieldEscaped(root, terminal).c_str());
  }
}

}  // namespace

int RunDrives(Args raw_args) {
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(kSpec, raw_args, args)) return *done;
  if (!args.Positionals().empty())
    return UsageError(kSpec, "unexpected argument " + Quoted(args.Positionals()[0]));
  uint8_t types = kDefaultTypes;
  if (const auto list = args.Value("types")) {
    std::string_view bad;
    const std::optional<uint8_t> parsed = ParseTypes(*list, bad);
    if (!parsed)
      return UsageError(kSpec, "unknown kind " + Quoted(bad) +
                                   " in --types (removable, fixed, remote, cdrom, ramdisk, unknown, none)");
    types = *parsed;
  }
  const bool long_form = args.Has("long");
  const bool terminal = IsTerminal(stdout);
  platform::Drives& drives = platform::CurrentDrives();
  // Asked first, so that a change while the first list is printed is not missed.
  const int changes = args.Has("watch") ? drives.ChangeDescriptor() : -1;
  // The descriptor is also -1 when --watch was not given, so both conditions are needed to tell a
  // failure from a plain listing.
  if (args.Has("watch") && changes < 0) {
    Report(kSpec.name, "cannot watch the drives for changes");
    return 1;
  }
  PrintList(drives, types, long_form, terminal);
  if (changes < 0) return FinishOutput(kSpec.name, 0);
  IgnoreBrokenPipe();
  while (true) {
    // Output to a pipe or file is buffered, so each list is flushed before the wait; otherwise it
    // could sit in the buffer until a later change. A flush that fails ends the watch, as the list
    // can no longer be delivered.
    if (std::fflush(stdout) != 0) return FinishOutput(kSpec.name, 0);
    if (!WaitUntilReadable(changes)) {
      // A signal that interrupts the wait is no failure, so the wait simply starts again.
      if (errno == EINTR) continue;
      Report(kSpec.name, "cannot watch the drives for changes: " + Why(errno));
      return 1;
    }
    // A wake-up that TakeChanges does not confirm as a change prints nothing; a confirmed one
    // prints a blank line, which sets the new list apart from the last.
    if (!drives.TakeChanges()) continue;
    std::printf("\n");
    PrintList(drives, types, long_form, terminal);
  }
}

}  // namespace quillon::cli
