// quillon find: the file finder from the command line.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "messages.h"
#include "output_buffer.h"
#include "quillon/find_files.h"
#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/format.h"

namespace quillon::cli {

namespace {

constexpr Option kOptions[] = {
    {"hidden", "", "also hidden entries (names beginning with \".\")"},
    {"system", "", "also devices, FIFOs and sockets"},
    {"volume", "", "also volume labels"},
    {"directories", "", "also folders (hidden and system folders are never entered)"},
    {"long", "",
     "one record a line, fields separated by a TAB: name, full name, short\n"
     "name, size, creation, last write and last access date, and the\n"
     "attributes R H S V D A T C (\"-\" for one not set)"},
};

constexpr CommandSpec kSpec{
    .name = "find",
    .synopsis = "[OPTIONS] MASK [DIR]",
    .description =
        "Lists the entries of the tree below DIR (default: the current folder) whose names match\n"
        "MASK, one path a line: first those of a folder, then those of each subfolder, depth first.\n"
        "MASK: \"*\" any run of characters, \"?\" one character, letters in any case; \"*.*\" matches\n"
        "every name. Quote it, so the shell does not expand it.\n"
        "\n"
        "Plain and read-only files are found; the options admit more.\n",
    .options = kOptions,
    .notes =
        "Symbolic links are neither listed nor followed.\n"
        "Exit status: 0 (also when nothing is found), 1 an error during the search, 2 a wrong argument.\n",
};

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
  ReportWriteError(kSpec.name, out.Error());
  return false;
}

}  // namespace

int RunFind(Args raw_args) {
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(kSpec, raw_args, args)) return *done;
  const std::vector<std::string_view>& positionals = args.Positionals();
  if (positionals.empty()) return UsageError(kSpec, "a MASK is needed");
  if (positionals.size() > 2)
    return UsageError(kSpec, "unexpected argument '" + std::string(positionals[2]) + "'");
  const bool long_format = args.Has("long");

  // Left for the process's exit to free: freeing a large result record by record would only
  // add time. Still reachable through this pointer, so leak checkers do not count it.
  static TFindFiles* const kept = new TFindFiles(nullptr);
  TFindFiles& finder = *kept;
  finder.SetHidden(args.Has("hidden"));
  finder.SetSysFile(args.Has("system"));
  finder.SetVolumeId(args.Has("volume"));
  finder.SetDirectory(args.Has("directories"));
  finder.SetSearchDir(positionals.size() > 1 ? std::string(positionals[1]) : ".");
  finder.SetFileMask(std::string(positionals[0]));
  try {
    finder.Execute();
  } catch (const rtl::Exception& e) {
    // What was found before the failure is still worth showing.
    Print(finder, long_format);
    Report(kSpec.name, Lowered(e.Message()));
    return 1;
  }
  return Print(finder, long_format) ? 0 : 1;
}

}  // namespace quillon::cli
