/*
 * Fills the fake service with five drives, C to G, each with its own type and icon; G has an empty
 * label, which is not a failed query.
 */
#include "support/fake_drive_set.h"

namespace quillon::testing {

using namespace platform;

FakeDriveSet::FakeDriveSet() {
  drives.Set('C', {.Type = DRIVE_FIXED, .Label = "System", .Icon = kIconFixed});
  drives.Set('D', {.Type = DRIVE_REMOVABLE, .Label = "Stick", .Icon = kIconRemovable});
  drives.Set('E', {.Type = DRIVE_REMOTE, .Label = "Server", .Icon = kIconRemote});
  drives.Set('F', {.Type = DRIVE_CDROM, .Label = "Disc", .Icon = kIconOptical});
  drives.Set('G', {.Type = DRIVE_RAMDISK, .Label = "", .Icon = kIconRamDisk});
}

}  // namespace quillon::testing
