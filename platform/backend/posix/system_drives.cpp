/*
 * Supplies the Linux drives; the caller owns the object returned.
 */
#include "drives/system_drives.h"

#include "quillon/platform/linux_drives.h"

namespace quillon::platform {

std::unique_ptr<Drives> MakeSystemDrives() {
  return MakeLinuxDrives();
}

}  // namespace quillon::platform
