// The shell's file-information query for drives, over the drives service: the system
// small-icon list, a drive's display name and its small-icon index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quillon/platform_export.h"

namespace quillon::platform {

// A handle of an image list; 0 is none.
using HIMAGELIST = uintptr_t;
// A handle of one icon that a query handed out; 0 is none. DestroyIcon gives it back.
using HICON = uint32_t;

inline constexpr uint32_t SHGFI_ICON = 0x100;
inline constexpr uint32_t SHGFI_DISPLAYNAME = 0x200;
inline constexpr uint32_t SHGFI_SMALLICON = 0x1;
inline constexpr uint32_t SHGFI_SYSICONINDEX = 0x4000;

inline constexpr int kMaxPath = 260;

// The record a query fills, in the system's layout (352 bytes).
struct QUILLON_PLATFORM_EXPORT SHFILEINFOA {
  HICON hIcon;
  int32_t iIcon;
  uint32_t dwAttributes;
  char szDisplayName[kMaxPath];
  char szTypeName[80];
};
static_assert(sizeof(SHFILEINFOA) == 352);

// With SHGFI_SYSICONINDEX: returns the system small-icon list of the drives service in use
// (0 when it has none). With SHGFI_DISPLAYNAME: fills szDisplayName with the display name of
// the drive whose root path is `path`. With SHGFI_ICON: fills iIcon with its small-icon
// index and hIcon with a new icon handle for the caller to destroy. Returns nonzero on
// success; on failure the record keeps what it held. `size` must be sizeof(SHFILEINFOA).
QUILLON_PLATFORM_EXPORT uintptr_t SHGetFileInfoA(const char* path, uint32_t attributes, SHFILEINFOA* info,
                                                 uint32_t size, uint32_t flags);

// Gives an icon handle back; false when it is not a live one.
QUILLON_PLATFORM_EXPORT bool DestroyIcon(HICON icon);
// The icon handles handed out and not yet destroyed.
QUILLON_PLATFORM_EXPORT int LiveIconCount();

// The theme icon names per index of an image list that SHGetFileInfoA handed out, or nullptr
// when `list` is not such a handle.
QUILLON_PLATFORM_EXPORT const std::vector<std::vector<std::string>>* SystemImageListNames(HIMAGELIST list);

}  // namespace quillon::platform
