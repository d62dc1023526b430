// The machine's drives, as a drive picker sees them: the mounted file systems that hold a
// user's data, each under a letter, with its kind, label, display name and small icon; the
// process error mode; and a signal when the mount table changes.
//
// On Linux (LinuxDrives, the built-in service) a drive is a mount of a block device, a
// network file system, or a tmpfs/ramfs outside the system's own folders; "/" is always "C",
// the others take the lowest free letter from "D" when first seen and keep it while mounted.
// The root path of a letter is its mount point. Nothing here ever touches a mounted file
// system itself, so a dead network server never makes a query wait.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/platform/replaceable_service.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

// Drive type codes, equal to the ordinals of the pickers' TDriveType.
inline constexpr uint32_t DRIVE_UNKNOWN = 0;
inline constexpr uint32_t DRIVE_NO_ROOT_DIR = 1;  // no drive has this root path
inline constexpr uint32_t DRIVE_REMOVABLE = 2;
inline constexpr uint32_t DRIVE_FIXED = 3;
inline constexpr uint32_t DRIVE_REMOTE = 4;
inline constexpr uint32_t DRIVE_CDROM = 5;
inline constexpr uint32_t DRIVE_RAMDISK = 6;

// Error-mode flag: a query never waits for a device without its medium, it fails at once.
inline constexpr uint32_t SEM_FAILCRITICALERRORS = 1;

// Indices of the system small-icon list (SmallIconNames).
inline constexpr int32_t kIconDrive = 0;  // a generic drive: what a failed query draws
inline constexpr int32_t kIconFixed = 1;
inline constexpr int32_t kIconRemovable = 2;
inline constexpr int32_t kIconOptical = 3;
inline constexpr int32_t kIconRemote = 4;
inline constexpr int32_t kIconRamDisk = 5;

// The theme icon names of each index of the system small-icon list, first choice first;
// the same for every service, so that an index means the same icon everywhere.
QUILLON_PLATFORM_EXPORT const std::vector<std::vector<std::string>>& StandardSmallIconNames();

class QUILLON_PLATFORM_EXPORT Drives {
 public:
  virtual ~Drives() = default;

  // Bit n set: the letter 'A' + n names a drive. Only bits 0 to 25 can mean a letter.
  virtual uint32_t GetLogicalDrives() = 0;
  // The root path of an upper-case letter: its drive's mount point, "" when it names none.
  virtual std::string RootPath(char letter) = 0;
  // The type code of a root path; DRIVE_NO_ROOT_DIR when no drive has it.
  virtual uint32_t GetDriveType(std::string_view root) = 0;
  // The file system's label of a root path; false (label untouched) when it has none that
  // can be had. Under SEM_FAILCRITICALERRORS it fails at once for a device without medium.
  virtual bool GetVolumeLabel(std::string_view root, std::string& label) = 0;
  // Sets the process error mode and returns the previous one.
  virtual uint32_t SetErrorMode(uint32_t mode) = 0;
  // What a file manager shows for the drive: its label, or the last part of its mount point
  // ("/" for C), then " (X:)". False when no drive has the root path.
  virtual bool GetDisplayName(std::string_view root, std::string& name) = 0;
  // The drive's index in the system small-icon list; false when no drive has the root path.
  virtual bool GetSmallIconIndex(std::string_view root, int32_t& index) = 0;
  // The system small-icon list as theme icon names per index; empty when there is none.
  virtual const std::vector<std::vector<std::string>>& SmallIconNames() = 0;

  // A descriptor that polls readable (POLLIN) while a change of the drives is pending, for
  // an event loop to watch; -1 when the service cannot tell. Owned by the service.
  virtual int ChangeDescriptor() = 0;
  // Takes every pending change: true when there was one. Call when the descriptor is
  // readable; a burst of changes may come out as one.
  virtual bool TakeChanges() = 0;
};

// The letters ("CDE") of the drives whose type code is in `types` (bit n: code n), in
// letter order, from one drive mask and one type query per letter in it; bits of the mask
// beyond "Z" are never looked at, and a code above 7 is in no set.
QUILLON_PLATFORM_EXPORT std::string ListedLetters(Drives& drives, uint8_t types);

// The drives service in use: the installed one, else the system's (LinuxDrives, or the Win32 one), made at
// first use (replaceable_service.h).
QUILLON_PLATFORM_EXPORT Drives& CurrentDrives();
QUILLON_PLATFORM_EXPORT Drives* InstallDrives(Drives* service);
using ScopedDrives = ScopedService<&InstallDrives>;

}  // namespace quillon::platform
