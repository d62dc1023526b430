/*
 * Turns facts about mounts into what a drive picker shows: a class, a type code, a letter and a
 * name. ClassifyMount sorts out the mounts that are drives, BlockDriveType refines the block ones,
 * and DriveLetters::Assign labels the finished list from a table that outlives it. Only
 * BlockDriveType touches the system, through CurrentFileSystemCalls; the other functions work on
 * the data they are given.
 */
#include "drives/drive_table.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>

#include "descriptor.h"
#include "quillon/platform/drives.h"
#include "quillon/platform/file_system_calls.h"

namespace quillon::platform::drives {

namespace {

// Network file systems by type; FUSE ones carry their helper's name after "fuse.".
constexpr std::array<std::string_view, 23> kRemoteTypes = {"nfs",
                                                           "nfs4",
                                                           "cifs",
                                                           "smb3",
                                                           "smbfs",
                                                           "9p",
                                                           "ceph",
                                                           "glusterfs",
                                                           "afs",
                                                           "davfs",
                                                           "ncpfs",
                                                           "coda",
                                                           "fuse.sshfs",
                                                           "fuse.rclone",
                                                           "fuse.s3fs",
                                                           "fuse.gcsfuse",
                                                           "fuse.glusterfs",
                                                           "fuse.davfs2",
                                                           "fuse.curlftpfs",
                                                           "fuse.ceph-fuse",
                                                           "fuse.smbnetfs",
                                                           "fuse.afpfs",
                                                           "fuse.goofys"};

// The system's own folders: a tmpfs there is the system's scratch space, not a user's drive.
constexpr std::array<std::string_view, 4> kSystemFolders = {"/proc", "/sys", "/dev", "/run"};

// The character after the folder must be a slash, so "/run/user/1000" is under "/run" but
// "/runner" is not.
bool IsUnder(std::string_view path, std::string_view folder) {
  return path == folder || (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
                            path[folder.size()] == '/');
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Enough for the one-value files of sysfs that are read here.
std::string ReadFirstLine(const std::string& path) {
  // A missing file, a failed read and an empty file all give "", so callers only test for content.
  // The single read takes at most 256 bytes.
  FileSystemCalls& os = CurrentFileSystemCalls();
  const Descriptor fd(os, os.OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC, 0));
  if (!fd.valid()) return {};
  char buffer[256];
  const ssize_t n = os.Read(fd.get(), buffer, sizeof buffer);
  if (n <= 0) return {};
  const std::string_view text(buffer, static_cast<std::size_t>(n));
  return std::string(text.substr(0, text.find('\n')));
}

std::string RealPath(const std::string& path) {
  // With a null buffer realpath allocates its result with malloc, so it must go back through free.
  // A path that does not resolve gives an empty string.
  std::unique_ptr<char, decltype(&std::free)> resolved(
      CurrentFileSystemCalls().RealPath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace

// The order of the tests matters: an NFS root is Remote and a tmpfs root is a RamDisk, because
// both tests come before the general one for "/".
MountClass ClassifyMount(const MountEntry& mount, bool block_source) {
  const std::string_view type = mount.fstype;
  if (mount.netfs || std::find(kRemoteTypes.begin(), kRemoteTypes.end(), type) != kRemoteTypes.end())
    return MountClass::Remote;
  if (type == "tmpfs" || type == "ramfs") {
    if (mount.target == "/") return MountClass::RamDisk;
    for (std::string_view folder : kSystemFolders)
      if (IsUnder(mount.target, folder)) return MountClass::NotADrive;
    return MountClass::RamDisk;
  }
  // "/" is a drive whatever holds it (an overlay in a container, say).
  if (mount.target == "/") return MountClass::Block;
  // A snap's squashfs image is part of an installed program, not a place for data.
  if (type == "squashfs" && (IsUnder(mount.target, "/snap") || IsUnder(mount.target, "/var/lib/snapd")))
    return MountClass::NotADrive;
  // Kernel file systems such as proc or cgroup2 have no block device as their source and drop out
  // here.
  return block_source ? MountClass::Block : MountClass::NotADrive;
}

// The file system type settles optical discs before sysfs is asked. A device whose sysfs folder
// cannot be resolved counts as fixed.
uint32_t BlockDriveType(std::string_view sysfs, dev_t rdev, std::string_view fstype) {
  if (fstype == "iso9660" || fstype == "udf") return DRIVE_CDROM;
  // No device number, as for an overlay mounted at "/", leaves nothing to look up.
  if (rdev == 0) return DRIVE_FIXED;
  // Device 8:1 gives /sys/dev/block/8:1, a link to a folder ending in, say, block/sda/sda1. That
  // folder has a partition file, so its last part is cut off and the disk's name becomes sda.
  const std::string link =
      std::string(sysfs) + "/dev/block/" + std::to_string(major(rdev)) + ":" + std::to_string(minor(rdev));
  std::string dir = RealPath(link);
  if (dir.empty()) return DRIVE_FIXED;
  // A partition's own folder sits inside its disk's.
  if (!ReadFirstLine(dir + "/partition").empty()) dir = dir.substr(0, dir.rfind('/'));
  const std::string disk = dir.substr(dir.rfind('/') + 1);
  if (disk.rfind("sr", 0) == 0) return DRIVE_CDROM;
  if (disk.rfind("zram", 0) == 0) return DRIVE_RAMDISK;
  if (ReadFirstLine(dir + "/removable") == "1") return DRIVE_REMOVABLE;
  // USB hard disks commonly report 0 in removable, so the bus names in the resolved device path
  // are checked as well.
  for (std::string_view bus : {"/usb", "/mmc", "/firewire", "/ieee1394"})
    if (Contains(dir, bus)) return DRIVE_REMOVABLE;
  return DRIVE_FIXED;
}

// Frees the letters whose mount id is missing from the list, gives back those already held, then
// hands out free ones in list order. If D and E are taken and D's mount goes, the next new mount
// gets D while E stays as it is.
void DriveLetters::Assign(std::vector<DriveEntry>& drives) {
  // Letters whose mount has gone are free again.
  for (int& owner : owners_) {
    if (owner == kFree) continue;
    const bool present = std::any_of(drives.begin(), drives.end(),
                                     [owner](const DriveEntry& d) { return d.mount.id == owner; });
    if (!present) owner = kFree;
  }
  for (DriveEntry& d : drives) {
    d.letter = 0;
    if (d.mount.target == "/") {
      // Index 2 is C, kept for the root, so the searches below start at index 3, which is D.
      owners_[2] = d.mount.id;
      d.letter = 'C';
      continue;
    }
    for (size_t i = 3; i < owners_.size(); ++i)
      if (owners_[i] == d.mount.id) d.letter = static_cast<char>('A' + i);
  }
  for (DriveEntry& d : drives) {
    if (d.letter != 0) continue;
    // When D to Z are all taken, the loop ends without a match and the letter stays 0.
    for (size_t i = 3; i < owners_.size(); ++i)
      if (owners_[i] == kFree) {
        owners_[i] = d.mount.id;
        d.letter = static_cast<char>('A' + i);
        break;
      }
  }
}

std::string DecodeUdevName(std::string_view name) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    // The length test keeps both hex digits inside the name. In "My\x20Disk" the digits give 2 *
    // 16 + 0 = 32, a space, and i moves on to the second digit. An incomplete escape is copied as
    // it stands.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hex(name[i + 2]) >= 0 &&
        hex(name[i + 3]) >= 0) {
      out.push_back(static_cast<char>(hex(name[i + 2]) * 16 + hex(name[i + 3])));
      i += 3;
    } else {
      out.push_back(name[i]);
    }
  }
  return out;
}

std::string DisplayNameOf(std::string_view label, std::string_view target, char letter) {
  std::string name;
  if (!label.empty()) {
    name = label;
  } else if (target == "/" || target.empty()) {
    name = "/";
  } else {
    std::string_view t = target;
    while (t.size() > 1 && t.back() == '/') t.remove_suffix(1);
    // Target "/media/backup/" with letter E becomes "backup (E:)". Without a slash rfind gives
    // npos, and adding 1 wraps to 0, so the whole text is the name.
    name = t.substr(t.rfind('/') + 1);
  }
  name += " (";
  name += letter;
  name += ":)";
  return name;
}

}  // namespace quillon::platform::drives
