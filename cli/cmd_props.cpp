// quillon props: what TFileProperties finds for one path, one "Name: value" line per result.
#include <cstdio>
#include <string>

#include "commands.h"
#include "messages.h"
#include "quillon/file_properties.h"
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
        "system, directory, archive, temporary, compressed) or \"-\" for each; dates are local time.\n",
};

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

int RunProps(Args raw_args) {
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(kSpec, raw_args, args)) return *done;
  if (args.Positionals().size() != 1) return UsageError(kSpec, "expected one PATH");
  const std::string path(args.Positionals()[0]);
  TFileProperties props(nullptr);
  try {
    props.SetFileName(path);
  } catch (const rtl::Exception& e) {
    Report(kSpec.name, "cannot read '" + path + "': " + Lowered(e.Message()));
    return 1;
  }
  // A found entry always has a name, so an empty one means nothing was found.
  if (props.FileName().empty()) {
    Report(kSpec.name, "cannot find '" + path + "'");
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
  return 0;
}

}  // namespace quillon::cli
