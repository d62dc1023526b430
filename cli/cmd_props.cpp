// quillon props: what TFileProperties finds for one path, one "Name: value" line per result.
#include <cstdio>
#include <string>

#include "commands.h"
#include "quillon/file_properties.h"
#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/format.h"

namespace quillon::cli {
namespace {

constexpr const char* kPropsUsage =
    "usage: quillon props PATH\n"
    "\n"
    "Looks up the entry that PATH names (for a wildcard pattern, its first match) and prints\n"
    "its properties, one per line. Attribute shows R, H, S, D, A, T and C (read-only, hidden,\n"
    "system, directory, archive, temporary, compressed) or \"-\" for each; dates are local time.\n";

std::string AttributeText(TFAttr a) {
  using A = TFAttrValues;
  const struct {
    A element;
    char letter;
  } letters[] = {{A::aReadOnly, 'R'}, {A::aHidden, 'H'},    {A::aSysFile, 'S'},   {A::aDirectory, 'D'},
                 {A::aArchive, 'A'},  {A::aTemporary, 'T'}, {A::aCompressed, 'C'}};
  std::string text;
  for (const auto& l : letters) text += a.Contains(l.element) ? l.letter : '-';
  return text;
}

}  // namespace

int RunProps(Args args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kPropsUsage, stdout);
    return 0;
  }
  size_t first = 0;
  if (!args.empty() && args[0] == "--") first = 1;  // a path that begins with "-"
  if (args.size() != first + 1 || (first == 0 && args[0].size() > 1 && args[0][0] == '-')) {
    std::fprintf(stderr, "quillon: props: expected one PATH\n%s", kPropsUsage);
    return 2;
  }
  const std::string path(args[first]);
  TFileProperties props(nullptr);
  try {
    props.SetFileName(path);
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "quillon: %s: %s\n", path.c_str(), e.Message().c_str());
    return 1;
  }
  // A found entry always has a name, so an empty one means nothing was found.
  if (props.FileName().empty()) {
    std::fprintf(stderr, "quillon: %s: not found\n", path.c_str());
    return 1;
  }
  std::printf("Attribute: %s\n", AttributeText(props.Attribute()).c_str());
  std::printf("FileName: %s\n", props.FileName().c_str());
  std::printf("FileShortName: %s\n", props.FileShortName().c_str());
  std::printf("FileExt: %s\n", props.FileExt().c_str());
  std::printf("FilePath: %s\n", props.FilePath().c_str());
  std::printf("FileSize: %s\n", rtl::IntToStr(props.FileSize()).c_str());
  std::printf("FileLastWrite: %s\n", rtl::DateTimeToStr(props.FileLastWrite()).c_str());
  std::printf("FileCreation: %s\n", rtl::DateTimeToStr(props.FileCreation()).c_str());
  std::printf("FileLastAccess: %s\n", rtl::DateTimeToStr(props.FileLastAccess()).c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace quillon::cli
