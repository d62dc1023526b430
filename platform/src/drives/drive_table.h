// Which mounts are drives, of what kind, and under which letter: the logic of LinuxDrives
// apart from libmount and the live system, so that it can be tested on made-up tables.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/platform_export.h"

namespace quillon::platform::drives {

// One line of the mount table, names decoded.
struct MountEntry {
  int id = 0;       // the kernel's mount id: the identity a letter is kept for
  dev_t devno = 0;  // the file system's device number (a bind mount shares its origin's)
  std::string source;
  std::string target;
  std::string fstype;
  bool netfs = false;  // libmount knows the type as a network file system
  // The btrfs subvolume mounted ("" for other file systems): subvolumes of one file system
  // share its device number, yet each is a drive of its own.
  std::string subvolume;
};

// Whether `later` mounts again what `earlier` mounts (a bind mount), so that it is no drive
// of its own.
inline bool SameFileSystem(const MountEntry& earlier, const MountEntry& later) {
  return earlier.devno == later.devno && earlier.subvolume == later.subvolume;
}

// What a mount is to the pickers.
enum class MountClass { NotADrive, Block, Remote, RamDisk };

// A mount's class. `block_source` tells whether its source is a block device node. "/" is
// always a drive; bind mounts are told apart by the caller (same devno).
QUILLON_PLATFORM_EXPORT MountClass ClassifyMount(const MountEntry& mount, bool block_source);

// The type code of a block device (DRIVE_REMOVABLE, DRIVE_FIXED, DRIVE_CDROM, DRIVE_RAMDISK)
// from the kernel's sysfs under `sysfs` ("/sys"), and the file system type on it.
QUILLON_PLATFORM_EXPORT uint32_t BlockDriveType(std::string_view sysfs, dev_t rdev, std::string_view fstype);

// A drive: a mount that holds data, with its kind and letter.
struct DriveEntry {
  MountEntry mount;
  dev_t rdev = 0;      // the block device's number, 0 for other kinds
  std::string device;  // the block device node, "" for other kinds
  uint32_t type = 0;   // a DRIVE_* code
  char letter = 0;     // 'C'..'Z', or 0 when the letters ran out
};

// Keeps letters stable: "/" is always C, the others take the lowest free letter from D when
// first seen and keep it while their mount stays.
class QUILLON_PLATFORM_EXPORT DriveLetters {
 public:
  DriveLetters() { owners_.fill(kFree); }
  // Gives every drive of the new table (in mount-table order) its letter.
  void Assign(std::vector<DriveEntry>& drives);

 private:
  static constexpr int kFree = -1;
  std::array<int, 26> owners_;  // mount id per letter
};

// Decodes udev's escapes in a /dev/disk/by-label name ("My\x20Disk" is "My Disk").
QUILLON_PLATFORM_EXPORT std::string DecodeUdevName(std::string_view name);

// The display name of a drive: the label, else the last part of the mount point ("/" for
// the root), then " (X:)".
QUILLON_PLATFORM_EXPORT std::string DisplayNameOf(std::string_view label, std::string_view target,
                                                  char letter);

}  // namespace quillon::platform::drives
