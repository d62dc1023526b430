// quillon package-info: what a package file carries, read from its resources without
// loading it: description, required package, units, flags, version and every resource.
#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "commands.h"
#include "messages.h"
#include "name_escaping.h"
#include "new_file.h"
#include "quillon/platform/modules.h"
#include "quillon/platform/package_info.h"
#include "quillon/platform/resource_image.h"
#include "quillon/rtl/path_syntax.h"

namespace quillon::cli {
namespace {

// Reads a package's resource bytes into one parsed image, prints a report from it and, when asked,
// writes its pictures out as files. The entry point at the end drives everything: arguments, then
// reading and parsing, then the package record, without which nothing is printed, then the
// listing, and extraction last. The helpers above it turn single values into text, order the
// resources and decide which names may become files. The parsed image is shared by listing and
// extraction, which hold plain pointers into it, so it must outlive both.
constexpr Option kOptions[] = {
    {"extract", "DIR", "also write each bitmap out as DIR/NAME.bmp and each icon as DIR/NAME.ico"},
};

constexpr CommandSpec kSpec{
    .name = "package-info",
    .synopsis = "[--extract DIR] FILE",
    .description =
        "Prints what the package FILE carries, read as data (none of its code runs): its\n"
        "description, the package it requires, its units in the package's order, its flags, its\n"
        "version and a line per resource. A language resource module beside it (FILE.ru_RU or\n"
        "FILE.ru for the language of LC_MESSAGES, on Windows without it of the user's locale)\n"
        "is named too.\n",
    .options = kOptions,
    .notes = "Exit status: 0, or 1 when FILE is no package or cannot be read.\n",
};

using platform::TResId;
using platform::TResourceEntry;

// A type given as text is shown as it stands, and a number without a case here falls through to
// its own text form, so unknown types still get a line.
std::string TypeName(const TResId& type) {
  if (!type.IsOrdinal()) return type.Name();
  switch (type.Ordinal()) {
    case platform::RT_BITMAP:
      return "BITMAP";
    case platform::RT_ICON:
      return "ICON";
    case platform::RT_RCDATA:
      return "RCDATA";
    case platform::RT_GROUP_ICON:
      return "GROUP_ICON";
    case platform::RT_VERSION:
      return "VERSION";
  }
  return type.ToString();
}

// The digit count is a minimum, filled with leading zeros: 0x409 with 4 digits gives "0x0409". The
// longest result at 8 digits, "0xFFFFFFFF" and its NUL, takes 11 of the 16 bytes.
std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::string FlagsText(uint32_t flags) {
  std::string text = Hex(flags, 8);
  // Opens the parenthesis that each of the three branches below closes. The design bit is tested
  // first, so it decides when both bits are set.
  text += (flags & platform::kPackageModuleFlag) != 0 ? " (a package" : " (not a package";
  if ((flags & platform::kDesignOnlyFlag) != 0)
    text += ", design time only)";
  else if ((flags & platform::kRunOnlyFlag) != 0)
    text += ", run time only)";
  else
    text += ", design time and run time)";
  return text;
}

std::string UnitText(const platform::TPackageUnit& unit) {
  std::string text = unit.Name;
  if ((unit.Flags & platform::kMainUnitFlag) != 0) text += " (main)";
  if ((unit.Flags & platform::kImplicitUnitFlag) != 0) text += " (implicit)";
  return text;
}

std::string VersionText(const uint16_t (&v)[4]) {
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
         std::to_string(v[3]);
}

// One line per resource, with what its kind says about it.
std::string ResourceLine(const TResourceEntry& e) {
  std::string line =
      "  " + TypeName(e.Type) + " " + e.Name.ToString() + ": " + std::to_string(e.Data.size()) + " bytes";
  platform::TDibHeader dib;
  const bool is_bitmap = e.Type.Matches(platform::RT_BITMAP);
  // Only bitmaps and single icon images start with a header that can be described; when it cannot
  // be read, the line ends after the byte count.
  if ((is_bitmap || e.Type.Matches(platform::RT_ICON)) && platform::ReadDibHeader(e.Data, dib)) {
    // An icon's header counts the rows of the colour image and of its mask together, so a 32x32
    // icon says 64 and is halved here.
    const int32_t height = is_bitmap ? dib.Height : dib.Height / 2;
    // The colour count is two to the power of the bits per pixel: 4 bits give 16, 8 bits give 256.
    line += ", " + std::to_string(dib.Width) + "x" + std::to_string(height) + ", " +
            std::to_string(1u << dib.BitCount) + " colours" +
            (dib.Compression == 0 ? ", uncompressed" : ", compressed");
  }
  return line;
}

// Changes only the bytes a to z, whatever the locale, so the bytes of a multibyte UTF-8 character
// pass through intact.
std::string AsciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The resources in the order the system's resource directory keeps them, whatever order the
// file held them in, so that a package lists alike on every system: by type, then name, then
// language; texts before numbers, texts without regard to letter case.
auto SortKey(const TResId& id) {
  // False sorts before true, which puts texts first. The unused part gets a fixed filler so both
  // kinds share one tuple type: "Abc" becomes (false, 0, "ABC") and 14 becomes (true, 14, "").
  return std::make_tuple(id.IsOrdinal(), id.IsOrdinal() ? id.Ordinal() : uint16_t{0},
                         id.IsOrdinal() ? std::string() : AsciiUpper(id.Name()));
}
std::vector<const TResourceEntry*> InDirectoryOrder(const platform::TResourceImage& image) {
  std::vector<const TResourceEntry*> entries;
  for (const TResourceEntry& e : image.Entries()) entries.push_back(&e);
  // Stable, so entries with equal keys, such as names differing only in case, keep the order of
  // the file.
  std::stable_sort(entries.begin(), entries.end(), [](const TResourceEntry* a, const TResourceEntry* b) {
    return std::make_tuple(SortKey(a->Type), SortKey(a->Name), a->Language) <
           std::make_tuple(SortKey(b->Type), SortKey(b->Name), b->Language);
  });
  return entries;
}

// A resource name a file may take inside DIR on either system: no delimiter, no drive colon, no
// leading dot, and not a name Windows gives a device (NUL.bmp writes to no file).
bool PlainFileName(const std::string& name) {
  if (name.empty() || name.starts_with(".") || name.find_first_of("/\\:") != std::string::npos) return false;
  // The device check looks at the part before the first dot, in capitals, so "nul.txt" is refused
  // as "NUL". Without a dot the whole name is the stem.
  const std::string stem = AsciiUpper(name.substr(0, name.find('.')));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return false;
  // Exactly four characters ending in 1 to 9: "COM1" is refused, while "COM10" and "COMET" pass.
  const bool numbered = stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9';
  return !(numbered && (stem.starts_with("COM") || stem.starts_with("LPT")));
}

// Goes through the image in its own order and stops at the first failure with status 1, leaving
// the files already written. Entries of other types and names unfit for a file are passed over
// silently.
int Extract(const platform::TResourceImage& image, const std::string& dir) {
  for (const TResourceEntry& e : image.Entries()) {
    if (!PlainFileName(e.Name.ToString())) continue;
    std::vector<uint8_t> file;
    std::string name = rtl::IncludeTrailingPathDelimiter(dir) + e.Name.ToString();
    if (e.Type.Matches(platform::RT_BITMAP)) {
      file = platform::BmpFileOf(e.Data);
      name += ".bmp";
    } else if (e.Type.Matches(platform::RT_GROUP_ICON) && e.Data.size() >= 20) {
      // A group is a 6-byte header followed by 14-byte records, so 20 bytes hold the first record,
      // whose last two bytes are the icon's number, low byte first: 02 01 gives 258. Only that
      // first image is extracted.
      const auto id = static_cast<uint16_t>(e.Data[18] | e.Data[19] << 8);
      const TResourceEntry* icon = image.Find(id, platform::RT_ICON);
      if (!icon) continue;
      file = platform::IcoFileOf(e.Data, icon->Data);
      name += ".ico";
    } else {
      continue;
    }
    // An empty result is taken as a resource that could not be converted, so no empty file is
    // created.
    if (file.empty()) {
      Report(kSpec.name, "cannot write " + Quoted(name) + ": its resource is damaged");
      return 1;
    }
    if (const int error =
            WriteNewFile(name, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()))) {
      Report(kSpec.name, "cannot write " + Quoted(name) + ": " + Why(error));
      return 1;
    }
  }
  return 0;
}

}  // namespace

int RunPackageInfo(Args raw_args) {
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(kSpec, raw_args, args)) return *done;
  if (args.Positionals().size() != 1) return UsageError(kSpec, "expected one FILE");
  const std::string path(args.Positionals()[0]);

  std::string error;
  std::optional<std::vector<uint8_t>> bytes = platform::ReadModuleResources(path, &error);
  std::optional<platform::TResourceImage> image;
  if (bytes) image = platform::TResourceImage::Parse(std::move(*bytes), &error);
  const TResourceEntry* info_entry = image ? image->Find("PACKAGEINFO", platform::RT_RCDATA) : nullptr;
  platform::TPackageInfo info;
  // The entry is tested before it is read, and a non-null entry implies an image, which is why the
  // code below dereferences the image unchecked.
  if (!info_entry || !platform::ReadPackageInfo(info_entry->Data, info)) {
    Report(kSpec.name,
           Quoted(path) + " is no package: " + (error.empty() ? "no package information" : error));
    return 1;
  }

  // What the file says goes out with its unprintable characters escaped: a package is anyone's file.
  std::printf("File: %s\n", Printable(path).c_str());
  const TResourceEntry* description = image->Find("DESCRIPTION", platform::RT_RCDATA);
  std::string text = description ? platform::Utf16ToUtf8(description->Data) : "";
  // Cuts the text at its first NUL, so a terminator or anything stored after it is not printed.
  if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  std::printf("Description: %s\n", description ? Printable(text).c_str() : "(none)");
  std::string requires_text;
  for (const std::string& r : info.Requires) requires_text += (requires_text.empty() ? "" : ", ") + r;
  std::printf("Requires: %s\n", requires_text.empty() ? "(nothing)" : Printable(requires_text).c_str());
  std::string units;
  for (const platform::TPackageUnit& u : info.Contains) units += (units.empty() ? "" : ", ") + UnitText(u);
  std::printf("Units: %s\n", Printable(units).c_str());
  std::printf("Flags: %s\n", FlagsText(info.Flags).c_str());
  platform::TVersionInfo version;
  const TResourceEntry* version_entry = image->Find(uint16_t{1}, platform::RT_VERSION);
  if (version_entry && platform::ReadVersionInfo(version_entry->Data, version))
    std::printf("Version: %s (product %s), language %s, code page %u\n",
                VersionText(version.FileVersion).c_str(), VersionText(version.ProductVersion).c_str(),
                Hex(version.Language, 4).c_str(), version.CodePage);
  else
    std::printf("Version: (none)\n");
  const platform::TLanguageModule language = platform::LoadLanguageModule(path);
  if (language.Resources) std::printf("Language module: %s\n", Printable(language.FileName).c_str());
  std::printf("Resources:\n");
  for (const TResourceEntry* e : InDirectoryOrder(*image))
    std::printf("%s\n", Printable(ResourceLine(*e)).c_str());

  int status = 0;
  // Extraction comes after the listing, so a failure there changes the exit status but not what
  // was listed.
  if (const std::optional<std::string_view> dir = args.Value("extract"))
    status = Extract(*image, std::string(*dir));
  return FinishOutput(kSpec.name, status);
}

}  // namespace quillon::cli
