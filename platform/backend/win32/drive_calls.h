// The system's drive queries, in the pack's own terms: this header names none of the
// system's types or constants, so that code holding the pack's drive names (drives.h) can
// use it beside them. Roots are "X:\" in UTF-16.
#pragma once

#include <cstdint>
#include <string>

namespace quillon::platform::win32 {

// GetLogicalDrives: bit n for the letter 'A' + n.
std::uint32_t LogicalDriveMask();
// GetDriveTypeW: the system's type code, whose numbers the pack's DRIVE_* codes share.
std::uint32_t DriveTypeCode(const std::wstring& root);
// GetVolumeInformationW: the volume's label; false when the volume cannot be asked.
bool VolumeLabel(const std::wstring& root, std::wstring& label);
// SetErrorMode: sets the process error mode (whose flags the pack's share) and returns the
// previous one.
std::uint32_t SwapErrorMode(std::uint32_t mode);
// SHGetFileInfoW with SHGFI_DISPLAYNAME: what Explorer shows for the drive.
bool ShellDisplayName(const std::wstring& root, std::wstring& name);

}  // namespace quillon::platform::win32
