// Build step: makes a package's resource image (.res) from its description and the pictures
// in package/pictures, and a C++ source that gives the package that image.
//
//   make_package_resources --res OUT.res --cpp OUT.cpp [--embed data|linked]
//       [--description TEXT] [--language ID] [--requires PACKAGE] [--units NAME:FLAGS,...]
//       [--version 1.0.0.0] [--pictures DIR]
//
// With --embed data (the default) the source holds the image's bytes, in a section of their
// own so that a module file's resources can be read without loading it; with --embed linked
// the linker makes the image the module's own resources (a Windows DLL's) and the source holds
// none. A language resource module is made the same way with only --description and --language.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "quillon/platform/package_info.h"
#include "quillon/platform/resource_image.h"

namespace {

using namespace quillon::platform;

// Reports why and ends the build step with status 1, so callers need no error return. std::exit
// does not unwind the stack, so destructors of local objects do not run.
[[noreturn]] void Fail(const std::string& why) {
  std::cerr << "make_package_resources: " << why << "\n";
  std::exit(1);
}

// The picture characters of package/pictures/README.md and their palette indexes.
int IndexOf(char c) {
  // The position in the string is the palette index: 'k' gives 0, 'r' 1 and 'w' 15. Reordering the
  // characters would recolour the pictures.
  static const std::string k_chars = "krgonptsdRGYBMCw";
  // Shares index 7 with 's'; only the Transparent mask filled by ReadPicture tells the two apart.
  if (c == '.') return 7;
  const size_t at = k_chars.find(c);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

// Pixels and Transparent grow together in file order, so both end with size * size entries, 576
// for a 24-pixel picture.
TPicture ReadPicture(const std::filesystem::path& path, int size) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path.string());
  TPicture p{size, size, {}, {}};
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    // No picture character is '#', so skipping these lines loses no row. An empty line is not
    // skipped: it fails the next check as a row of 0 pixels.
    if (!line.empty() && line[0] == '#') continue;
    if (static_cast<int>(line.size()) != size)
      Fail(path.string() + ": a row of " + std::to_string(line.size()) + " pixels, not " +
           std::to_string(size));
    for (char c : line) {
      const int index = IndexOf(c);
      if (index < 0) Fail(path.string() + ": unknown colour '" + std::string(1, c) + "'");
      p.Pixels.push_back(static_cast<uint8_t>(index));
      p.Transparent.push_back(c == '.');
    }
    ++rows;
  }
  if (rows != size) Fail(path.string() + ": " + std::to_string(rows) + " rows, not " + std::to_string(size));
  return p;
}

// Empty parts are dropped, so "a,,b" gives two parts, and a version such as "1..0.0" gives three,
// which main refuses.
std::vector<std::string> Split(const std::string& s, char by) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, by);)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps a byte of value 10 from becoming two bytes on Windows, which would spoil the
  // image.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) Fail("cannot write " + path);
}

// Both forms define the same kResourceImage, so the package frame links with either. The extern in
// the generated text is needed because a const at namespace scope otherwise has internal linkage.
std::string CppOf(const std::vector<uint8_t>& res, bool embed_data) {
  std::string out =
      "// Made by make_package_resources: the package's resources as a compiled resource image.\n"
      "#include <span>\n\n"
      "namespace quillon::package {\n\n";
  if (!embed_data) {
    out +=
        "// The linker made the image the module's own resources, where the module list reads them.\n"
        "extern constinit const std::span<const unsigned char> kResourceImage{};\n";
  } else {
    // The section name must stay equal to kResourceSection in module_file.cpp, or
    // ReadModuleResources finds no resources in the built module.
    out +=
        "// In a section of its own, so a module file's resources can be read without loading it.\n"
        "alignas(4) __attribute__((section(\"quillon_rsrc\"), used)) const unsigned char kResources[] = {";
    for (size_t i = 0; i < res.size(); ++i) {
      // Starts a new line at bytes 0, 16, 32 and so on. The comma after the last number is allowed
      // in a C++ initializer.
      out += i % 16 == 0 ? "\n    " : " ";
      out += std::to_string(res[i]) + ",";
    }
    out += "\n};\nextern constinit const std::span<const unsigned char> kResourceImage{kResources};\n";
  }
  return out + "\n}  // namespace quillon::package\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  // Options come as name and value pairs, so a name without a value fails. A repeated option keeps
  // its last value, and a name that nothing below asks for has no effect.
  for (int i = 1; i < argc; i += 2) {
    const std::string key = argv[i];
    if (key.rfind("--", 0) != 0 || i + 1 >= argc) Fail("usage: see the top of make_package_resources.cpp");
    options[key.substr(2)] = argv[i + 1];
  }
  for (const char* required : {"res", "cpp"})
    if (!options.contains(required)) Fail(std::string("--") + required + " is required");
  // Base 0 takes both 0x0419 and 1049. Without the option, operator[] yields an empty string and
  // the language becomes 0, the neutral one.
  const auto language = static_cast<uint16_t>(std::strtoul(options["language"].c_str(), nullptr, 0));

  TResourceWriter res;
  if (options.contains("units")) {
    TPackageInfo info{kPackageModuleFlag | kProducedByFrameworkFlag, {}, {}};
    if (options.contains("requires")) info.Requires.push_back(options["requires"]);
    for (const std::string& unit : Split(options["units"], ',')) {
      // "CRC:2" gives the name CRC with flags 2, while "CRC" alone keeps its whole text as the
      // name and gets kPackageUnitFlag.
      const size_t colon = unit.find(':');
      info.Contains.push_back(
          {unit.substr(0, colon),
           static_cast<uint8_t>(colon == std::string::npos
                                    ? kPackageUnitFlag
                                    : std::strtoul(unit.c_str() + colon + 1, nullptr, 0))});
    }
    res.Add(RT_RCDATA, "PACKAGEINFO", language, WritePackageInfo(info));
  }
  if (options.contains("description")) {
    const std::string& text = options["description"];
    // The description is stored twice: as UTF-16 with a two-byte terminator, then as the option's
    // own bytes with a one-byte terminator.
    std::vector<uint8_t> wide;
    AppendUtf16(wide, text);
    AppendU16(wide, 0);
    res.Add(RT_RCDATA, "DESCRIPTION", language, wide);
    std::vector<uint8_t> narrow(text.begin(), text.end());
    narrow.push_back(0);
    res.Add(RT_RCDATA, "PACKAGEOPTIONS", language, narrow);
  }
  if (options.contains("pictures")) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(options["pictures"]))
      if (entry.path().extension() == ".txt") files.push_back(entry.path());
    // A directory is listed in no fixed order; sorting makes the same pictures give the same image
    // on each build.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
      // The file name without .txt becomes the resource name, so renaming a picture changes the
      // name it must be loaded by.
      const std::string name = file.stem().string();
      if (name == "MAINICON") {
        // An icon group records the byte size of its image, so the image is built first and its
        // size handed on.
        const TPicture icon = ReadPicture(file, 32);
        const std::vector<uint8_t> image = WriteIconImage(icon);
        res.Add(RT_ICON, uint16_t{1}, language, image);
        res.Add(RT_GROUP_ICON, TResId(name), language,
                WriteIconGroup(icon, static_cast<uint32_t>(image.size()), 1));
      } else {
        res.Add(RT_BITMAP, TResId(name), language, WriteDib(ReadPicture(file, 24)));
      }
    }
  }
  if (options.contains("version")) {
    TVersionInfo version;
    const std::vector<std::string> parts = Split(options["version"], '.');
    if (parts.size() != 4) Fail("--version takes four numbers: 1.0.0.0");
    for (size_t i = 0; i < 4; ++i)
      version.FileVersion[i] = version.ProductVersion[i] = static_cast<uint16_t>(std::stoul(parts[i]));
    // Fixed inside the version block whatever --language says; that option only tags the resource
    // entry.
    version.Language = 0x0419;  // Russian
    version.CodePage = 1251;    // Cyrillic
    for (const char* key :
         {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
          "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"})
      version.Strings.emplace_back(key, "");
    res.Add(RT_VERSION, uint16_t{1}, language, WriteVersionInfo(version));
  }
  const std::vector<uint8_t>& bytes = res.Bytes();
  // The .res is written in both modes, since in linked mode it is what the linker needs and the
  // source holds only an empty span.
  WriteFile(options["res"], std::string(bytes.begin(), bytes.end()));
  const std::string embed = options.contains("embed") ? options["embed"] : "data";
  if (embed != "data" && embed != "linked") Fail("--embed takes data or linked");
  WriteFile(options["cpp"], CppOf(bytes, embed == "data"));
  return 0;
}
