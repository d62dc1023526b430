// Win32 calls that Windows tests make beside the code under test, declared without
// <windows.h>, whose macros collide with the pack's own names (FILE_ATTRIBUTE_*).
#pragma once

#include <cstdint>
#include <string>

namespace quillon::test {

// The attribute bits, as the system numbers them.
inline constexpr uint32_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kDirectory = 0x10,
                          kArchive = 0x20, kNormal = 0x80;

// SetFileAttributesW; false (with the reason in the returned code) when it fails.
bool SetAttributes(const std::string& path, uint32_t attributes);
// GetFileAttributesW: the attribute word the system keeps for `path`.
uint32_t AttributesOf(const std::string& path);
// MoveFileW.
bool RenameEntry(const std::string& from, const std::string& to);
// CreateSymbolicLinkW of a folder (unprivileged where the system allows it).
bool MakeFolderLink(const std::string& link, const std::string& target);
// GetUserDefaultLocaleName: the user's locale ("ru-RU"), empty when the system names none.
std::string UserLocaleName();
// GetLastError of the call just made.
unsigned long LastError();

}  // namespace quillon::test
