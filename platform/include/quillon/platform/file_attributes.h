// The attribute word of a directory entry: the platform's 32-bit attribute bits.
//
// Over POSIX the word comes from the entry itself, links never followed: read-only when the
// owner's write permission is clear, hidden when the name begins with "." (but is neither "."
// nor ".."), system for a device, FIFO or socket, directory, archive for a regular file, and
// reparse point for a symbolic link. The other bits are never reported there; a fake file
// system (fake_file_system.h) can report any of them.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillon::platform {

inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x0001;
inline constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x0002;
inline constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x0004;
inline constexpr uint32_t FILE_ATTRIBUTE_VOLUME_LABEL = 0x0008;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x0010;
inline constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x0020;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x0080;
inline constexpr uint32_t FILE_ATTRIBUTE_TEMPORARY = 0x0100;
inline constexpr uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x0400;
inline constexpr uint32_t FILE_ATTRIBUTE_COMPRESSED = 0x0800;
inline constexpr uint32_t FILE_ATTRIBUTE_OFFLINE = 0x1000;

// True for the names "." and "..", which every directory but the root reports.
inline constexpr bool IsDotOrDotDot(std::string_view name) {
  return name == "." || name == "..";
}

// The hidden bit that a name alone implies: set for a name beginning with "." other than
// "." and "..".
inline constexpr uint32_t HiddenBitOfName(std::string_view name) {
  return !name.empty() && name[0] == '.' && !IsDotOrDotDot(name) ? FILE_ATTRIBUTE_HIDDEN : 0;
}

}  // namespace quillon::platform
