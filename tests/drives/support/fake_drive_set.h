// A fake drives service installed for a test's lifetime, with one drive of every kind.
#pragma once

#include "quillon/platform/fake_drives.h"

namespace quillon::testing {

class FakeDriveSet {
 public:
  // C fixed "System", D removable, E remote "Server", F CD-ROM "Disc", G RAM disk.
  FakeDriveSet();
  platform::FakeDrives drives;

 private:
  platform::ScopedDrives scoped_{drives};
};

}  // namespace quillon::testing
