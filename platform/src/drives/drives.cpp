#include "quillon/platform/drives.h"

#include <atomic>

#include "quillon/platform/linux_drives.h"

namespace quillon::platform {

namespace {

std::atomic<Drives*> installed{nullptr};

Drives& BuiltInDrives() {
  // Made at first use, so that a program that installs its own never reads the mount table.
  static const std::unique_ptr<Drives> linux_drives = MakeLinuxDrives();
  return *linux_drives;
}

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

Drives& CurrentDrives() {
  Drives* service = installed.load(std::memory_order_acquire);
  return service ? *service : BuiltInDrives();
}

Drives* InstallDrives(Drives* service) {
  return installed.exchange(service, std::memory_order_acq_rel);
}

}  // namespace quillon::platform
