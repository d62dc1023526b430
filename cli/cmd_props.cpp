// quillon props: what TFileProperties finds for one path, one "Name: value" line per result.
#include <cstdio>
#include <string>

#include "commands.h"
#include "console.h"
#include "messages.h"
#include "name_escaping.h"
#include "quillon/file_properties.h"
#include "quillon/file_time_to_date_time.h"
#include "quillon/platform/directory.h"
#include "quillon/platform/file_attributes.h"
#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/format.h"

namespace quillon::cli {
namespace {

constexpr CommandSpec kSpec{
    .name = "props",
    .synopsis = "PATH",
    .description =
        "Looks up the entry that PATH names (for a wildcard pattern, its first match) and prints\n"
        "its properties, one per line. Attribute shows R, H, S, D, A, T and C (read-only, hidden,\n"
        "system, directory, archive, temporary, compressed) or \"-\" for each; dates are local time.\n"
        "FileSize is the component's 32-bit value, wrong for a file of 2 GiB or more; TrueSize,\n"
        "the line after it, is the size in bytes. A PATH ending in \"/\" names the folder itself.\n",
    .notes = "Exit status: 0, or 1 when PATH names nothing or cannot be examined.\n",
};

// What one line of Attribute shows: the letter, the component's element and the bit of the
// platform's attribute word that stand for the same thing.
struct AttributeLetter {
  char letter;
  TFAttrValues element;
  uint32_t bit;
};

constexpr AttributeLetter kLetters[] = {
    {'R', TFAttrValues::aReadOnly, platform::FILE_ATTRIBUTE_READONLY},
    {'H', TFAttrValues::aHidden, platform::FILE_ATTRIBUTE_HIDDEN},
    {'S', TFAttrValues::aSysFile, platform::FILE_ATTRIBUTE_SYSTEM},
    {'D', TFAttrValues::aDirectory, platform::FILE_ATTRIBUTE_DIRECTORY},
    {'A', TFAttrValues::aArchive, platform::FILE_ATTRIBUTE_ARCHIVE},
    {'T', TFAttrValues::aTemporary, platform::FILE_ATTRIBUTE_TEMPORARY},
    {'C', TFAttrValues::aCompressed, platform::FILE_ATTRIBUTE_COMPRESSED},
};

// The lines the command prints, in this order.
struct Properties {
  std::string attribute;
  std::string name;
  std::string short_name;
  std::string ext;
  std::string path;
  int32_t size = 0;
  uint64_t true_size = 0;
  rtl::TDateTime last_write = 0;
  rtl::TDateTime creation = 0;
  rtl::TDateTime last_access = 0;
};

void Print(const Properties& p) {
  // On a terminal a name holding a control character is escaped, as quillon find writes it.
  const bool terminal = IsTerminal(stdout);
  const auto shown = [terminal](const std::string& name) { return terminal ? ShellQuoted(name) : name; };
  std::printf("Attribute: %s\n", p.attribute.c_str());
  std::printf("FileName: %s\n", shown(p.name).c_str());
  std::printf("FileShortName: %s\n", shown(p.short_name).c_str());
  std::printf("FileExt: %s\n", shown(p.ext).c_str());
  std::printf("FilePath: %s\n", shown(p.path).c_str());
  std::printf("FileSize: %s\n", rtl::IntToStr(p.size).c_str());
  std::printf("TrueSize: %llu\n", static_cast<unsigned long long>(p.true_size));
  std::printf("FileLastWrite: %s\n", rtl::DateTimeToStr(p.last_write).c_str());
  std::printf("FileCreation: %s\n", rtl::DateTimeToStr(p.creation).c_str());
  std::printf("FileLastAccess: %s\n", rtl::DateTimeToStr(p.last_access).c_str());
}

// The root folder, which the component finds no entry for, as no folder lists it.
Properties RootProperties(const platform::EntryDetails& details) {
  Properties p;
  for (const AttributeLetter& l : kLetters) p.attribute += (details.attributes & l.bit) != 0 ? l.letter : '-';
  p.name = "/";
  p.true_size = details.size;
  p.size = static_cast<int32_t>(static_cast<uint32_t>(details.size));
  p.last_write = FileTimeToDateTime(details.lastWriteTime);
  p.creation = FileTimeToDateTime(details.creation_time);
  p.last_access = FileTimeToDateTime(details.lastAccessTime);
  return p;
}

Properties ComponentProperties(const TFileProperties& props) {
  Properties p;
  for (const AttributeLetter& l : kLetters)
    p.attribute += props.Attribute().Contains(l.element) ? l.letter : '-';
  p.name = props.FileName();
  p.short_name = props.FileShortName();
  p.ext = props.FileExt();
  p.path = props.FilePath();
  p.size = props.FileSize();
  p.last_write = props.FileLastWrite();
  p.creation = props.FileCreation();
  p.last_access = props.FileLastAccess();
  return p;
}

int Fail(const std::string& what, int error_number) {
  Report(kSpec.name, what + ": " + Why(error_number));
  return 1;
}

}  // namespace

int RunProps(Args raw_args) {
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(kSpec, raw_args, args)) return *done;
  if (args.Positionals().size() != 1) return UsageError(kSpec, "expected one PATH");
  const std::string typed(args.Positionals()[0]);
  // "sub/", as the shell completes a folder, names the folder "sub"; the component would find
  // no entry for it.
  std::string path = typed;
  while (path.size() > 1 && path.back() == '/') path.pop_back();

  platform::EntryDetails details;
  try {
    if (path == "/") {
      errno = 0;
      if (!platform::CurrentFileSystem().DescribePath(path, details))
        return Fail("cannot examine '/'", errno);
      Print(RootProperties(details));
      return 0;
    }
    TFileProperties props(nullptr);
    props.SetFileName(path);
    // A found entry always has a name, so an empty one means nothing was found.
    if (props.FileName().empty()) {
      Report(kSpec.name, "cannot find " + Quoted(typed));
      return 1;
    }
    Properties p = ComponentProperties(props);
    const std::string found = props.FilePath() + props.FileName();
    errno = 0;
    if (!platform::CurrentFileSystem().DescribePath(found, details))
      return Fail("cannot examine " + Quoted(found), errno);
    p.true_size = details.size;
    Print(p);
  } catch (const rtl::Exception& e) {
    Report(kSpec.name, "cannot read " + Quoted(typed) + ": " + Lowered(e.Message()));
    return 1;
  }
  return 0;
}

}  // namespace quillon::cli
