// The records a package carries as resources, in the original platform's binary forms.
//
// PACKAGEINFO (RCDATA), all numbers little-endian:
//
//   uint32 Flags             0x40000000 a package; 0x0C000000 made by the framework's
//                            compiler; 0x02 design-time only, 0x04 run-time only (neither
//                            here: the packages serve both)
//   uint32 RequiresCount, then per required package:
//     uint8 HashCode, the name in single-byte characters, a 0 byte
//   uint32 ContainsCount, then per contained unit, in the package's order:
//     uint8 Flags (0x01 the package's main unit, 0x02 a unit of the package, 0x10 a unit
//       the compiler adds by itself), uint8 HashCode, the name, a 0 byte
//
// HashCode is UnitNameHash(name) below. DESCRIPTION (RCDATA) is the description as UTF-16
// code units with a terminating 0; PACKAGEOPTIONS (RCDATA) the same text in single bytes with
// a terminating 0 byte. The palette bitmaps (BITMAP) are 4-bit device-independent bitmaps
// without a file header; MAINICON is an icon group (GROUP_ICON) of one 4-bit icon (ICON 1);
// the version (VERSION 1) is a VS_VERSIONINFO record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quillon/platform_export.h"

namespace quillon::platform {

inline constexpr uint32_t kPackageModuleFlag = 0x40000000;
inline constexpr uint32_t kProducedByFrameworkFlag = 0x0C000000;
inline constexpr uint32_t kDesignOnlyFlag = 0x02;
inline constexpr uint32_t kRunOnlyFlag = 0x04;
inline constexpr uint8_t kMainUnitFlag = 0x01;
inline constexpr uint8_t kPackageUnitFlag = 0x02;
inline constexpr uint8_t kImplicitUnitFlag = 0x10;

// An 8-bit hash of a unit name, letter case ignored: rotate left by one, then xor the
// letter, over the upper-cased name.
QUILLON_PLATFORM_EXPORT uint8_t UnitNameHash(std::string_view name);

struct QUILLON_PLATFORM_EXPORT TPackageUnit {
  std::string Name;
  uint8_t Flags;
};

struct QUILLON_PLATFORM_EXPORT TPackageInfo {
  uint32_t Flags = 0;
  std::vector<std::string> Requires;
  std::vector<TPackageUnit> Contains;
};

QUILLON_PLATFORM_EXPORT std::vector<uint8_t> WritePackageInfo(const TPackageInfo& info);
// Reads PACKAGEINFO; false when `bytes` are not such a record.
QUILLON_PLATFORM_EXPORT bool ReadPackageInfo(std::span<const uint8_t> bytes, TPackageInfo& info);

// The version record: fixed file and product version (four parts each) and one string
// table for a language and code page, with the usual keys, all empty here.
struct QUILLON_PLATFORM_EXPORT TVersionInfo {
  uint16_t FileVersion[4] = {};
  uint16_t ProductVersion[4] = {};
  uint16_t Language = 0;
  uint16_t CodePage = 0;
  std::vector<std::pair<std::string, std::string>> Strings;  // key, value
};
QUILLON_PLATFORM_EXPORT std::vector<uint8_t> WriteVersionInfo(const TVersionInfo& info);
QUILLON_PLATFORM_EXPORT bool ReadVersionInfo(std::span<const uint8_t> bytes, TVersionInfo& info);

// A picture of palette indexes (0..15 of the standard 16-colour palette), row by row from
// the top; `transparent` marks the background pixels (an icon's mask).
struct QUILLON_PLATFORM_EXPORT TPicture {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;    // Width * Height indexes
  std::vector<bool> Transparent;  // Width * Height
};
// A 4-bit uncompressed device-independent bitmap (header, palette, rows from the bottom),
// as a BITMAP resource holds it.
QUILLON_PLATFORM_EXPORT std::vector<uint8_t> WriteDib(const TPicture& picture);
// The GROUP_ICON record of one icon with id `icon_id` and the ICON resource itself.
QUILLON_PLATFORM_EXPORT std::vector<uint8_t> WriteIconImage(const TPicture& picture);
QUILLON_PLATFORM_EXPORT std::vector<uint8_t> WriteIconGroup(const TPicture& picture, uint32_t image_size,
                                                            uint16_t icon_id);

// The header facts of a bitmap resource (or an icon image, whose height counts twice).
struct QUILLON_PLATFORM_EXPORT TDibHeader {
  int32_t Width = 0;
  int32_t Height = 0;
  uint16_t BitCount = 0;
  uint32_t Compression = 0;
  uint32_t ColorsUsed = 0;
};
QUILLON_PLATFORM_EXPORT bool ReadDibHeader(std::span<const uint8_t> dib, TDibHeader& header);
// A bitmap resource written out as a .bmp file, and an icon as an .ico file: what an image
// viewer opens.
QUILLON_PLATFORM_EXPORT std::vector<uint8_t> BmpFileOf(std::span<const uint8_t> dib);
QUILLON_PLATFORM_EXPORT std::vector<uint8_t> IcoFileOf(std::span<const uint8_t> group,
                                                       std::span<const uint8_t> image);

}  // namespace quillon::platform
