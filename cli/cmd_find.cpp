// quillon find: the file finder from the command line.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "output_buffer.h"
#include "quillon/find_files.h"
#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/format.h"

namespace quillon::cli {

namespace {

constexpr const char* kFindUsage =
    "usage: quillon find [--hidden] [--system] [--volume] [--directories] [--long] MASK [DIR]\n"
    "\n"
    "Lists the entries of the tree below DIR (default: the current folder) whose names match\n"
    "MASK, one path a line: first those of a folder, then those of each subfolder, depth first.\n"
    "MASK: \"*\" any run of characters, \"?\" one character, letters in any case; \"*.*\" matches\n"
    "every name. Quote it, so the shell does not expand it.\n"
    "\n"
    "Plain and read-only files are found; the switches admit more:\n"
    "  --hidden       also hidden entries (names beginning with \".\")\n"
    "  --system       also devices, FIFOs and sockets\n"
    "  --volume       also volume labels\n"
    "  --directories  also folders (hidden and system folders are never entered)\n"
    "  --long         one record a line, fields separated by a TAB: name, full name, short\n"
    "                 name, size, creation, last write and last access date, and the\n"
    "                 attributes R H S V D A T C (\"-\" for one not set)\n"
    "\n"
    "Symbolic links are neither listed nor followed.\n"
    "Exit status: 0 (also when nothing is found), 1 an error during the search, 2 a wrong argument.\n";

struct Options {
  bool hidden = false;
  bool system = false;
  bool volume = false;
  bool directories = false;
  bool longFormat = false;
  std::string mask;
  std::string directory = ".";
};

int UsageError(const std::string& message) {
  std::fprintf(stderr, "quillon find: %s (try 'quillon find --help')\n", message.c_str());
  return 2;
}

// The eight attribute letters of a record, "-" for each flag not set.
void AppendAttributes(OutputBuffer& out, const TFoundFile& f) {
  const bool flags[] = {f.ROnly,     f.Hidden,  f.SysFile,   f.VolumeId,
                        f.Directory, f.Archive, f.Temporary, f.Compressed};
  const char letters[] = "RHSVDATC";
  for (size_t i = 0; i < 8; ++i) out.Append(flags[i] ? letters[i] : '-');
}

void PrintLong(OutputBuffer& out, const TFoundFile& f) {
  out.Append(f.Name);
  out.Append('\t');
  out.Append(f.FullName);
  out.Append('\t');
  out.Append(f.ShortName);
  out.Append('\t');
  out.Append(rtl::IntToStr(f.Size));
  for (const rtl::TDateTime date : {f.CreationDate, f.LastWriteDate, f.LastAccessDate}) {
    out.Append('\t');
    out.Append(rtl::DateTimeToStr(date));
  }
  out.Append('\t');
  AppendAttributes(out, f);
  out.Append('\n');
}

// Prints what the finder holds; false when the output could not be written.
bool Print(const TFindFiles& finder, bool longFormat) {
  OutputBuffer out(STDOUT_FILENO);
  if (longFormat) {
    const TFoundFileList& files = *finder.Files();
    for (int32_t i = 0; i < files.Count(); ++i) PrintLong(out, *files.Items(i));
  } else {
    for (const std::string& path : *finder.FileNames()) {
      out.Append(path);
      out.Append('\n');
    }
  }
  if (out.Flush()) return true;
  std::fprintf(stderr, "quillon find: cannot write the output: %s\n", std::strerror(out.Error()));
  return false;
}

}  // namespace

int RunFind(Args args) {
  Options options;
  int positional = 0;
  bool optionsEnded = false;
  for (const std::string_view arg : args) {
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        optionsEnded = true;
      } else if (arg == "--help" || arg == "-h") {
        std::fputs(kFindUsage, stdout);
        return 0;
      } else if (arg == "--hidden") {
        options.hidden = true;
      } else if (arg == "--system") {
        options.system = true;
      } else if (arg == "--volume") {
        options.volume = true;
      } else if (arg == "--directories") {
        options.directories = true;
      } else if (arg == "--long") {
        options.longFormat = true;
      } else {
        return UsageError("unknown option '" + std::string(arg) + "'");
      }
      continue;
    }
    if (positional == 0)
      options.mask = arg;
    else if (positional == 1)
      options.directory = arg;
    else
      return UsageError("unexpected argument '" + std::string(arg) + "'");
    ++positional;
  }
  if (positional == 0) return UsageError("a MASK is needed");

  // Left for the process's exit to free: freeing a large result record by record would only
  // add time. Still reachable through this pointer, so leak checkers do not count it.
  static TFindFiles* const kept = new TFindFiles(nullptr);
  TFindFiles& finder = *kept;
  finder.SetHidden(options.hidden);
  finder.SetSysFile(options.system);
  finder.SetVolumeId(options.volume);
  finder.SetDirectory(options.directories);
  finder.SetSearchDir(options.directory);
  finder.SetFileMask(options.mask);
  try {
    finder.Execute();
  } catch (const rtl::Exception& e) {
    // What was found before the failure is still worth showing.
    Print(finder, options.longFormat);
    std::fprintf(stderr, "quillon find: %s\n", e.Message().c_str());
    return 1;
  }
  return Print(finder, options.longFormat) ? 0 : 1;
}

}  // namespace quillon::cli
