// quillon find: the file finder from the command line.
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "commands.h"
#include "console.h"
#include "iso_date_time.h"
#include "messages.h"
#include "name_escaping.h"
#include "output_buffer.h"
#include "quillon/find_files.h"
#include "quillon/platform/directory.h"
#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/format.h"
#include "standard_streams.h"
#include "thread_option.h"

namespace quillon::cli {

namespace {

constexpr Option kOptions[] = {
    {"hidden", "", "also hidden entries (on Linux, names beginning with \".\")"},
    {"system", "", "also system entries (on Linux, devices, FIFOs and sockets)"},
    {"volume", "", "also volume labels"},
    {"directories", "", "also folders (hidden and system folders are never entered)"},
    {"dots", "", "with --directories and --hidden, also each folder's \".\" and \"..\""},
    {"long", "",
     "one record a line, fields separated by a TAB: name, full name, short\n"
     "name, size, creation, last write and last access date, and the\n"
     "attributes R H S V D A T C (\"-\" for one not set); a TAB,\n"
     "newline or other control character in a field is written as\n"
     "\\t, \\n or \\ooo, and a backslash as \\\\ where it is no path delimiter"},
    {"time-style", "STYLE",
     "the dates of --long: \"locale\" (the default: the locale's short\n"
     "date and long time) or \"iso\" (2024-07-03 11:46:40 +0200)"},
    {"print0", "", "a NUL after each path, or after each record of --long", '0'},
    kThreadsOption,
};

constexpr CommandSpec kSpec{
    .name = "find",
    .synopsis = "[OPTIONS] MASK [DIR]",
    .description =
        "Lists the entries of the tree below DIR (default: the current folder) whose names match\n"
        "MASK, one path a line, as they are found: first those of a folder, then those of each\n"
        "subfolder, depth first. MASK: \"*\" any run of characters, \"?\" one character, letters in\n"
        "any case; \"*.*\" matches every name. Quote it, so the shell does not expand it.\n"
        "\n"
        "Plain and read-only files are found; the options admit more.\n",
    .options = kOptions,
    .notes =
        "Symbolic links are neither listed nor followed. On a terminal, a name holding a control\n"
        "character or bytes that are not UTF-8 is shown quoted as a shell word ('new'$'\\n''line').\n"
        "Exit status: 0 (also when nothing is found), 1 when DIR cannot be searched or an error\n"
        "ends the search, 2 a wrong argument.\n",
};

// How each found entry is written.
struct Style {
  bool long_format = false;
  bool iso_dates = false;
  bool dots = false;
  char terminator = '\n';
  bool terminal = false;  // standard output is a terminal
};

// The eight attribute letters of a record, "-" for each flag not set.
void AppendAttributes(OutputBuffer& out, const TFoundFile& f) {
  const bool flags[] = {f.ROnly,     f.Hidden,  f.SysFile,   f.VolumeId,
                        f.Directory, f.Archive, f.Temporary, f.Compressed};
  const char letters[] = "RHSVDATC";
  for (size_t i = 0; i < 8; ++i) out.Append(flags[i] ? letters[i] : '-');
}

// The text of each date as --long writes it, remembered for the dates met last: an entry's
// three dates are often one, and the files of a folder were often made together.
class DateTexts {
 public:
  explicit DateTexts(bool iso) : iso_(iso) {}

  const std::string& Text(rtl::TDateTime date) {
    uint64_t key = 0;
    static_assert(sizeof key == sizeof date);
    std::memcpy(&key, &date, sizeof key);
    Slot& slot = slots_[(key ^ (key >> 29)) % slots_.size()];
    if (!slot.used || slot.key != key) {
      slot.text = iso_ ? IsoDateTime(date) : rtl::DateTimeToStr(date);
      slot.key = key;
      slot.used = true;
    }
    return slot.text;
  }

 private:
  struct Slot {
    uint64_t key = 0;
    bool used = false;
    std::string text;
  };
  bool iso_;
  std::array<Slot, 256> slots_;
};

void AppendField(OutputBuffer& out, std::string_view field, const Style& style) {
  if (FieldIsPlain(field))
    out.Append(field);
  else
    out.Append(FieldEscaped(field, style.terminal));
}

void AppendLong(OutputBuffer& out, const TFoundFile& f, const Style& style, DateTexts& dates) {
  for (const std::string* field : {&f.Name, &f.FullName, &f.ShortName}) {
    AppendField(out, *field, style);
    out.Append('\t');
  }
  char size[24];
  const auto written = std::to_chars(size, size + sizeof size, f.Size);
  out.Append(std::string_view(size, static_cast<size_t>(written.ptr - size)));
  for (const rtl::TDateTime date : {f.CreationDate, f.LastWriteDate, f.LastAccessDate}) {
    out.Append('\t');
    out.Append(dates.Text(date));
  }
  out.Append('\t');
  AppendAttributes(out, f);
}

// How much output waits before it is written when no one watches: a reader sees the first
// lines at once, as from GNU find, and a long listing still goes out in few system calls.
constexpr std::size_t kPromptBytes = 8 * 1024;

// Writes one entry; false once the output cannot be written. The first line goes out on its
// own, so a reader has the first result as soon as the walk has it.
bool Write(OutputBuffer& out, const FoundEntry& entry, const Style& style, DateTexts& dates, bool& first) {
  if (!style.dots && (entry.name == "." || entry.name == "..")) return true;
  if (style.long_format)
    AppendLong(out, *entry.record, style, dates);
  else if (style.terminal)
    out.Append(ShellQuoted(entry.path));
  else
    out.Append(entry.path);
  out.Append(style.terminator);
  // A person watching sees each line at once.
  if (style.terminal || first || out.Pending() >= kPromptBytes) {
    first = false;
    return out.Flush();
  }
  return true;
}

// Why the walk cannot start at `dir`, as an errno value; 0 when it can. The finder itself
// passes over such a start without a word.
int StartError(const std::string& dir) {
  if (dir.empty()) return ENOENT;
  errno = 0;
  if (platform::CurrentFileSystem().OpenDirectory(dir, true)) return 0;
  return errno != 0 ? errno : EIO;
}

bool HasWildcard(std::string_view mask) {
  return mask.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

int RunFind(Args raw_args) {
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(kSpec, raw_args, args)) return *done;
  const std::vector<std::string_view>& positionals = args.Positionals();
  if (positionals.empty()) return UsageError(kSpec, "a MASK is needed");
  if (positionals.size() > 2)
    return UsageError(kSpec,
                      "one MASK and one DIR at most, " + std::to_string(positionals.size()) +
                          " arguments given; quote the MASK ('*.txt') so that the shell does not expand it");
  Style style;
  style.long_format = args.Has("long");
  style.dots = args.Has("dots");
  style.terminator = args.Has("print0") ? '\0' : '\n';
  style.terminal = IsTerminal(stdout);
  const std::string_view time_style = args.Value("time-style").value_or("locale");
  if (time_style != "locale" && time_style != "iso")
    return UsageError(kSpec, "unknown --time-style '" + std::string(time_style) + "' (locale or iso)");
  style.iso_dates = time_style == "iso";
  unsigned threads = 0;
  if (const std::optional<int> done = ReadThreads(kSpec, args, threads)) return *done;

  const std::string mask(positionals[0]);
  const std::string dir = positionals.size() > 1 ? std::string(positionals[1]) : ".";
  if (const int error = StartError(dir)) {
    std::string message = "cannot search " + Quoted(dir) + ": " + Why(error);
    if (error == ENOTDIR && !HasWildcard(mask))
      message += " (quote the MASK, so that the shell does not expand it)";
    Report(kSpec.name, message);
    return 1;
  }

  TFindFiles finder(nullptr);
  finder.SetHidden(args.Has("hidden"));
  finder.SetSysFile(args.Has("system"));
  finder.SetVolumeId(args.Has("volume"));
  finder.SetDirectory(args.Has("directories"));
  finder.SetSearchDir(dir);
  finder.SetFileMask(mask);
  finder.SetThreads(threads);
  // Each entry is written as it is found, so memory does not grow with their number and a
  // closed pipe ends the walk at the next write.
  OutputBuffer out;
  std::string failure;
  try {
    bool first = true;
    DateTexts dates(style.iso_dates);
    finder.Walk([&](const FoundEntry& entry) { return Write(out, entry, style, dates, first); },
                style.long_format ? WalkDetail::kRecords : WalkDetail::kPathsOnly);
  } catch (const rtl::Exception& e) {
    // What was found before the failure has been written already.
    failure = Lowered(e.Message());
  }
  if (!out.Flush()) {
    ReportWriteError(kSpec.name, out.Error());
    return 1;
  }
  if (failure.empty()) return 0;
  Report(kSpec.name, failure);
  return 1;
}

}  // namespace quillon::cli
