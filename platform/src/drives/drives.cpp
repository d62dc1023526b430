/*
 * Holds the replaceable Drives service and a helper that filters drive letters through any Drives
 * object. The system's drives are made when the built-in service is first asked for, and that one
 * object then serves every later request.
 */
#include "quillon/platform/drives.h"

#include "system_drives.h"

namespace quillon::platform {

namespace {

Drives& BuiltInDrives() {
  static const std::unique_ptr<Drives> system_drives = MakeSystemDrives();
  return *system_drives;
}

constinit ReplaceableService<Drives> installed_drives{&BuiltInDrives};

}  // namespace

const std::vector<std::vector<std::string>>& StandardSmallIconNames() {
  // Freedesktop icon names, each followed by what a theme without it is likely to have.
  static const std::vector<std::vector<std::string>> names = {
      {"drive-harddisk", "drive-removable-media", "folder"},
      {"drive-harddisk", "drive-harddisk-system", "folder"},
      {"drive-removable-media", "media-removable", "drive-harddisk"},
      {"drive-optical", "media-optical", "drive-removable-media"},
      {"folder-remote", "network-server", "folder"},
      {"media-memory", "drive-removable-media", "drive-harddisk"},
  };
  return names;
}

// Each type code selects one bit of types: 0x18 lists drives of type 3 (1 << 3 = 8) and type 4
// (16), in order from A to Z.
std::string ListedLetters(Drives& drives, uint8_t types) {
  std::string letters;
  const uint32_t mask = drives.GetLogicalDrives();
  for (int i = 0; i <= 25; ++i) {
    if ((mask & (1u << i)) == 0) continue;
    const char letter = static_cast<char>('A' + i);
    const uint32_t type = drives.GetDriveType(drives.RootPath(letter));
    // types has eight bits, so a code of 8 or more cannot be selected.
    if (type < 8 && (types & (1u << type)) != 0) letters += letter;
  }
  return letters;
}

Drives& CurrentDrives() {
  return installed_drives.Current();
}

Drives* InstallDrives(Drives* service) {
  return installed_drives.Install(service);
}

}  // namespace quillon::platform
