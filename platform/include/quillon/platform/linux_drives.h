// The drives service over the Linux mount table (libmount), sysfs and the udev database,
// with libblkid for labels udev does not know. See drives.h for what a drive is.
#pragma once

#include <memory>
#include <string>

#include "quillon/platform/drives.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

// Where the service looks; the defaults are the live system's. The mount table is read in
// the mount namespace of the process at the time the service is made.
struct QUILLON_PLATFORM_EXPORT LinuxDrivesPaths {
  std::string MountInfo = "/proc/self/mountinfo";
  std::string Sysfs = "/sys";
  std::string ByLabel = "/dev/disk/by-label";
};

// A new service. A label comes from udev's by-label links when udev runs, else from probing
// the device with libblkid, which needs read access to it; remote and RAM drives have none.
QUILLON_PLATFORM_EXPORT std::unique_ptr<Drives> MakeLinuxDrives(const LinuxDrivesPaths& paths = {});

}  // namespace quillon::platform
