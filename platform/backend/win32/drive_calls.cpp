/*
 * Wraps Win32 drive and shell queries in plain integers and strings. Each function makes one
 * system call and keeps no state.
 */
#include "drive_calls.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

namespace quillon::platform::win32 {

std::uint32_t LogicalDriveMask() {
  return GetLogicalDrives();
}

std::uint32_t DriveTypeCode(const std::wstring& root) {
  return GetDriveTypeW(root.c_str());
}

bool VolumeLabel(const std::wstring& root, std::wstring& label) {
  // Room for MAX_PATH characters and the terminating null.
  wchar_t name[MAX_PATH + 1] = {};
  if (!GetVolumeInformationW(root.c_str(), name, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
    return false;
  label = name;
  return true;
}

std::uint32_t SwapErrorMode(std::uint32_t mode) {
  return SetErrorMode(mode);
}

bool ShellDisplayName(const std::wstring& root, std::wstring& name) {
  SHFILEINFOW info{};
  if (SHGetFileInfoW(root.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME) == 0) return false;
  name = info.szDisplayName;
  // An empty name counts as a failure, so true means there is text to show.
  return !name.empty();
}

}  // namespace quillon::platform::win32
