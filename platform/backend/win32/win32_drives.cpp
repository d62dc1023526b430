// The drives service over the system's own queries: the logical drives, their types, labels
// and Explorer's display names. The small icons are the pack's standard ones by drive type,
// the same indices on every system, since the visual layer draws icons by theme name.
#include "drive_calls.h"
#include "drives/system_drives.h"
#include "quillon/rtl/wide_text.h"

namespace quillon::platform {

namespace {

class Win32Drives final : public Drives {
 public:
  uint32_t GetLogicalDrives() override { return win32::LogicalDriveMask() & 0x3ffffff; }

  std::string RootPath(char letter) override {
    if (letter < 'A' || letter > 'Z' || (GetLogicalDrives() & (1u << (letter - 'A'))) == 0) return {};
    return std::string(1, letter) + ":\\";
  }

  uint32_t GetDriveType(std::string_view root) override {
    std::wstring wide;
    if (root.empty() || !rtl::WideFromUtf8(root, wide)) return DRIVE_NO_ROOT_DIR;
    return win32::DriveTypeCode(wide);
  }

  bool GetVolumeLabel(std::string_view root, std::string& label) override {
    std::wstring wide, found;
    if (root.empty() || !rtl::WideFromUtf8(root, wide) || !win32::VolumeLabel(wide, found)) return false;
    label = rtl::Utf8FromWide(found);
    return true;
  }

  uint32_t SetErrorMode(uint32_t mode) override { return win32::SwapErrorMode(mode); }

  bool GetDisplayName(std::string_view root, std::string& name) override {
    std::wstring wide, found;
    if (GetDriveType(root) == DRIVE_NO_ROOT_DIR || !rtl::WideFromUtf8(root, wide) ||
        !win32::ShellDisplayName(wide, found))
      return false;
    // Wine's shell puts a blank before " (C:)" when the volume has no label.
    const size_t start = found.find_first_not_of(L' ');
    name = rtl::Utf8FromWide(start == std::wstring::npos ? std::wstring() : found.substr(start));
    return !name.empty();
  }

  bool GetSmallIconIndex(std::string_view root, int32_t& index) override {
    switch (GetDriveType(root)) {
      case DRIVE_NO_ROOT_DIR:
        return false;
      case DRIVE_FIXED:
        index = kIconFixed;
        break;
      case DRIVE_REMOVABLE:
        index = kIconRemovable;
        break;
      case DRIVE_CDROM:
        index = kIconOptical;
        break;
      case DRIVE_REMOTE:
        index = kIconRemote;
        break;
      case DRIVE_RAMDISK:
        index = kIconRamDisk;
        break;
      default:
        index = kIconDrive;
        break;
    }
    return true;
  }

  const std::vector<std::vector<std::string>>& SmallIconNames() override { return StandardSmallIconNames(); }

  // The visual layer learns of changes from the system's device-change message.
  int ChangeDescriptor() override { return -1; }
  bool TakeChanges() override { return false; }
};

}  // namespace

std::unique_ptr<Drives> MakeSystemDrives() {
  return std::make_unique<Win32Drives>();
}

}  // namespace quillon::platform
