// Which mounts are drives, their kinds, their letters, and how a made-up mount table comes
// out through the Linux service: names with a space and a newline, bind mounts, the
// system's own folders.
#include "drives/drive_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

#include "quillon/platform/linux_drives.h"
#include "support/injected_faults.h"
#include "support/temp_tree.h"

namespace quillon::platform {
namespace {

using drives::ClassifyMount;
using drives::DriveEntry;
using drives::MountClass;
using drives::MountEntry;

// The type of file system alone does not decide: the place of the mount, the block flag and the
// netfs mark count as well, and the pairs below differ in just one of them where they can.
TEST(DriveTable, ClassifiesMounts) {
  struct Case {
    const char* target;
    const char* fstype;
    bool block;
    bool netfs;
    MountClass expected;
  };
  // The same type can go either way: overlay is a drive at the root but not below docker's folder,
  // and squashfs is one in /media but not in /snap. The name somenetfs says nothing by itself, so
  // its netfs mark makes it Remote.
  const std::vector<Case> cases = {
      {"/", "ext4", true, false, MountClass::Block},
      {"/", "overlay", false, false, MountClass::Block},  // a container's root is still C
      {"/home", "btrfs", true, false, MountClass::Block},
      {"/boot/efi", "vfat", true, false, MountClass::Block},
      {"/run/media/ann/STICK", "vfat", true, false, MountClass::Block},
      {"/proc", "proc", false, false, MountClass::NotADrive},
      {"/sys/fs/cgroup", "cgroup2", false, false, MountClass::NotADrive},
      {"/dev/pts", "devpts", false, false, MountClass::NotADrive},
      {"/sys/kernel/debug", "debugfs", false, false, MountClass::NotADrive},
      {"/proc/sys/fs/binfmt_misc", "autofs", false, false, MountClass::NotADrive},
      {"/var/lib/docker/overlay2/x/merged", "overlay", false, false, MountClass::NotADrive},
      {"/snap/core22/1033", "squashfs", true, false, MountClass::NotADrive},
      {"/media/image", "squashfs", true, false, MountClass::Block},
      {"/dev/shm", "tmpfs", false, false, MountClass::NotADrive},
      {"/run/user/1000", "tmpfs", false, false, MountClass::NotADrive},
      {"/runner", "tmpfs", false, false, MountClass::RamDisk},  // only inside /run
      {"/tmp", "tmpfs", false, false, MountClass::RamDisk},
      {"/mnt/ram", "ramfs", false, false, MountClass::RamDisk},
      {"/srv/nfs", "nfs4", false, false, MountClass::Remote},
      {"/srv/smb", "cifs", false, false, MountClass::Remote},
      {"/home/ann/box", "fuse.sshfs", false, false, MountClass::Remote},
      {"/mnt/odd", "somenetfs", false, true, MountClass::Remote},
      {"/run/user/1000/gvfs", "fuse.gvfsd-fuse", false, false, MountClass::NotADrive},
  };
  for (const Case& c : cases) {
    // Fields not named here keep their defaults, so the verdict rests on these three and the block
    // flag.
    const MountEntry m{.target = c.target, .fstype = c.fstype, .netfs = c.netfs};
    EXPECT_EQ(ClassifyMount(m, c.block), c.expected) << c.target << " " << c.fstype;
  }
}

// A small copy of the sysfs layout in a temporary folder stands for the kernel's, so the result
// does not depend on the machine's own disks.
TEST(DriveTable, TellsBlockKindsFromSysfs) {
  const test::TempTree sys;
  // Makes one device: its folder, the removable attribute, a partition mark if it is one, and the
  // link from dev/block by which a device number leads to the folder.
  auto device = [&](const std::string& number, const std::string& path, const char* removable,
                    bool partition) {
    std::filesystem::create_directories(sys.Path(path));
    // A partition has no removable attribute of its own; it belongs to the disk one folder up, so
    // a path ending in sda/sda1 gives the one ending in sda.
    const std::string disk = partition ? path.substr(0, path.rfind('/')) : path;
    sys.WriteFile(disk + "/removable", std::string(removable) + "\n");
    if (partition) sys.WriteFile(path + "/partition", "1\n");
    // Does nothing when the folder exists already, so each call may ask for it.
    std::filesystem::create_directories(sys.Path("dev/block"));
    ASSERT_EQ(::symlink(sys.Path(path).c_str(), sys.Path("dev/block/" + number).c_str()), 0);
  };
  // The attribute says 0 for this disk, but its path runs through a USB bus, and that is enough to
  // make it removable.
  device("8:1", "devices/pci0/usb1/1-1/host0/block/sda/sda1", "0", true);
  device("8:16", "devices/pci0/ata1/host1/block/sdb", "0", false);
  // The 1 is written to sdc, not to sdc1, so the lookup has to go from the partition to its disk.
  device("8:33", "devices/pci0/ata2/host2/block/sdc/sdc1", "1", true);
  device("11:0", "devices/pci0/ata3/block/sr0", "1", false);
  device("252:0", "devices/virtual/block/zram0", "0", false);
  device("179:1", "devices/platform/mmc0/block/mmcblk0/mmcblk0p1", "0", true);
  struct Case {
    unsigned maj, min;
    const char* fstype;
    uint32_t expected;
  };
  // 11:0 is a CD-ROM whatever its file system, and 8:16, a fixed disk with ext4, becomes one with
  // udf. 179:1 is removable although its attribute says 0. 7:0 has no entry in the tree and falls
  // back to fixed.
  const std::vector<Case> cases = {
      {8, 1, "vfat", DRIVE_REMOVABLE},   {8, 16, "ext4", DRIVE_FIXED}, {8, 33, "ext4", DRIVE_REMOVABLE},
      {11, 0, "iso9660", DRIVE_CDROM},   {11, 0, "ext4", DRIVE_CDROM}, {252, 0, "ext4", DRIVE_RAMDISK},
      {179, 1, "ext4", DRIVE_REMOVABLE}, {8, 16, "udf", DRIVE_CDROM},  {7, 0, "ext4", DRIVE_FIXED},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drives::BlockDriveType(sys.Root(), makedev(c.maj, c.min), c.fstype), c.expected)
        << c.maj << ":" << c.min << " " << c.fstype;
}

TEST(DriveTable, LettersStayWhileTheirMountStays) {
  // Builds drives that have only a mount id and a target; their letters are left for Assign to
  // fill in.
  auto table = [](std::vector<std::pair<int, const char*>> mounts) {
    std::vector<DriveEntry> out;
    for (const auto& [id, target] : mounts) out.push_back(DriveEntry{.mount = {.id = id, .target = target}});
    return out;
  };
  // Joins the letters in table order, with a dash for a drive that got none.
  auto letters = [](const std::vector<DriveEntry>& drives) {
    std::string s;
    for (const DriveEntry& d : drives) s += d.letter ? d.letter : '-';
    return s;
  };
  // One object serves all three rounds, because it remembers which mount holds which letter.
  drives::DriveLetters assign;
  auto t = table({{2, "/a"}, {1, "/"}, {3, "/b"}});
  assign.Assign(t);
  // The root gets C although it is second in the table; the others take D and E in table order.
  EXPECT_EQ(letters(t), "DCE");
  t = table({{1, "/"}, {3, "/b"}, {4, "/c"}});  // a drive before another went away
  assign.Assign(t);
  // Mount 2 has gone and freed D. Mounts 1 and 3 keep C and E, so mount 4 gets D.
  EXPECT_EQ(letters(t), "CED") << "the others keep theirs; a new one takes the lowest free";
  std::vector<std::pair<int, const char*>> many = {{1, "/"}};
  // Thirty new mounts with one target but different ids, so each needs a letter of its own. The
  // root keeps C, D to Z serve 23 of them, and 7 are left without.
  for (int id = 10; id < 40; ++id) many.emplace_back(id, "/m");
  t = table(many);
  assign.Assign(t);
  EXPECT_EQ(letters(t), "CDEFGHIJKLMNOPQRSTUVWXYZ-------") << "beyond Z no letter";
}

// An escape is a backslash, x and two hex digits; one cut short at the end of the name stays as it
// is. The display name is the label or, without one, the last part of the path, with a trailing
// slash ignored and the root kept as a slash.
TEST(DriveTable, DecodesNames) {
  EXPECT_EQ(drives::DecodeUdevName("My\\x20Disk"), "My Disk");
  EXPECT_EQ(drives::DecodeUdevName("a\\x2fb\\x5c"), "a/b\\");
  EXPECT_EQ(drives::DecodeUdevName("trail\\x2"), "trail\\x2");
  EXPECT_EQ(drives::DisplayNameOf("Backup", "/media/x", 'E'), "Backup (E:)");
  EXPECT_EQ(drives::DisplayNameOf("", "/", 'C'), "/ (C:)");
  EXPECT_EQ(drives::DisplayNameOf("", "/mnt/with space/", 'F'), "with space (F:)");
  EXPECT_EQ(drives::DisplayNameOf("", "/mnt/new\nline", 'G'), "new\nline (G:)");
}

TEST(LinuxDrives, AMadeUpTableComesOutWhole) {
  const test::TempTree tree;
  // Each line gives the mount id, the parent id, the device number, the root inside the file
  // system, the mount point and the options; after the dash come the type, the source and further
  // options. A space or newline in a path is written as an octal escape, 040 or 012.
  const std::string table = tree.WriteFile("mountinfo",
                                           "20 1 0:30 / / rw - overlay overlay rw\n"
                                           "21 20 0:31 / /proc rw - proc proc rw\n"
                                           "22 20 0:40 / /mnt/with\\040space rw - tmpfs tmpfs rw\n"
                                           "23 20 0:41 / /mnt/new\\012line rw - tmpfs tmpfs rw\n"
                                           "24 20 0:42 / /run/user rw - tmpfs tmpfs rw\n"
                                           "25 20 0:43 / /srv/share rw - nfs4 server:/export rw\n"
                                           "26 20 0:40 / /mnt/bound rw - tmpfs tmpfs rw\n"
                                           "27 20 0:44 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                                           "28 20 0:45 / /media/box rw - fuse.sshfs ann@host: rw\n");
  const auto service =
      MakeLinuxDrives({.MountInfo = table, .Sysfs = tree.Path("sys"), .ByLabel = tree.Path("none")});
  // Nine mounts give five drives, C to G, in bits 2 to 6. The proc, cgroup2 and /run/user mounts
  // are no drives, and /mnt/bound repeats device 0:40 with the same root as mount 22.
  EXPECT_EQ(service->GetLogicalDrives(), 0b11111u << 2);
  struct Case {
    char letter;
    const char* root;
    uint32_t type;
    const char* display;
  };
  const std::vector<Case> cases = {
      {'C', "/", DRIVE_FIXED, "/ (C:)"},
      {'D', "/mnt/with space", DRIVE_RAMDISK, "with space (D:)"},
      {'E', "/mnt/new\nline", DRIVE_RAMDISK, "new\nline (E:)"},
      {'F', "/srv/share", DRIVE_REMOTE, "share (F:)"},
      {'G', "/media/box", DRIVE_REMOTE, "box (G:)"},
  };
  for (const Case& c : cases) {
    // Paths come back decoded, and the queries below take this decoded root, not the letter.
    EXPECT_EQ(service->RootPath(c.letter), c.root);
    EXPECT_EQ(service->GetDriveType(c.root), c.type) << c.root;
    std::string name, label;
    EXPECT_TRUE(service->GetDisplayName(c.root, name));
    EXPECT_EQ(name, c.display);
    EXPECT_FALSE(service->GetVolumeLabel(c.root, label)) << "no device to ask: " << c.root;
  }
  EXPECT_EQ(service->RootPath('H'), "");
  EXPECT_EQ(service->GetDriveType("/mnt/bound"), DRIVE_NO_ROOT_DIR) << "a bind mount is no second drive";
  EXPECT_EQ(service->GetDriveType("/proc"), DRIVE_NO_ROOT_DIR);
  // Starts at a value that is no image index, so the answer must have been written by the call.
  int32_t icon = -1;
  EXPECT_TRUE(service->GetSmallIconIndex("/srv/share", icon));
  EXPECT_EQ(icon, kIconRemote);
  EXPECT_FALSE(service->GetSmallIconIndex("/nowhere", icon));
  // Each call returns the mode that was set before it: 0 at first, then the 1 just stored.
  EXPECT_EQ(service->SetErrorMode(1), 0u);
  EXPECT_EQ(service->SetErrorMode(0), 1u);
}

TEST(LinuxDrives, BtrfsSubvolumesAreDrivesOfTheirOwnAndBindMountsAreNot) {
  struct stat st {};
  // The mounts name this node as their source, and the service has to find a real block device
  // there, which not every machine or container offers.
  if (::stat("/dev/loop0", &st) != 0 || !S_ISBLK(st.st_mode))
    GTEST_SKIP() << "no block device /dev/loop0 to name";
  const test::TempTree tree;
  const std::string table =
      tree.WriteFile("mountinfo",
                     "20 1 0:30 / / rw - ext4 /dev/loop0 rw\n"
                     "21 20 0:50 /@home /home rw - btrfs /dev/loop0 rw,subvol=/@home\n"
                     "22 20 0:50 /@data /data rw - btrfs /dev/loop0 rw,subvol=/@data\n"
                     "23 20 0:50 /@home/ann /srv/ann rw - btrfs /dev/loop0 rw,subvol=/@home\n");
  const auto service =
      MakeLinuxDrives({.MountInfo = table, .Sysfs = tree.Path("sys"), .ByLabel = tree.Path("none")});
  // The mounts at D and E share device 0:50 but have separate roots, /@home and /@data, so both
  // are drives. The root /@home/ann lies inside the first, so that mount gets no letter.
  EXPECT_EQ(service->RootPath('D'), "/home");
  EXPECT_EQ(service->RootPath('E'), "/data");
  EXPECT_EQ(service->RootPath('F'), "") << "a bind mount inside a listed subvolume";
}

// A label that cannot be looked up (the by-label folder or its entry unreadable, the device
// refused) is no label: a clean "none", with nothing left open.
TEST(LinuxDrives, ALabelThatCannotBeReadIsNoneAndLeavesNothingOpen) {
  struct stat st {};
  if (::stat("/dev/loop0", &st) != 0 || !S_ISBLK(st.st_mode))
    GTEST_SKIP() << "no block device /dev/loop0 to name";
  const test::TempTree tree;
  tree.MakeDir("by-label");
  // The link's name is the label in udev's escaped form, and its target ties it to the device.
  tree.Symlink("by-label/My\\x20Disk", "/dev/loop0");
  const std::string table = tree.WriteFile("mountinfo", "20 1 7:0 / / rw - ext4 /dev/loop0 rw\n");
  const auto service =
      MakeLinuxDrives({.MountInfo = table, .Sysfs = tree.Path("sys"), .ByLabel = tree.Path("by-label")});
  std::string label;
  // The lookup works before any fault is set, so the failures below come from the faults alone.
  ASSERT_TRUE(service->GetVolumeLabel("/", label));
  EXPECT_EQ(label, "My Disk");
  using Call = test::InjectedFaults::Call;
  struct Case {
    Call call;
    int error;
    const char* path_end;
  };
  // The first two make opening the folder fail, once for want of descriptors and once for want of
  // permission; the third lets it open and fails on examining the entry.
  for (const Case& c : {Case{Call::kOpen, EMFILE, "by-label"}, Case{Call::kOpen, EACCES, "by-label"},
                        Case{Call::kExamine, EIO, "Disk"}}) {
    SCOPED_TRACE(c.path_end);
    // Taken before the faults are installed and compared while they still are, so a descriptor
    // leaked on a failing path shows up as a difference.
    const int open_before = test::InjectedFaults::OpenDescriptors();
    test::InjectedFaults faults;
    faults.Fail(c.call, c.error, c.path_end);
    faults.Fail(Call::kOpen, EACCES, "/dev/loop0");  // and the device itself refuses a probe
    // Declared after faults, so it is removed before the object it refers to is destroyed.
    const ScopedFileSystemCalls installed(faults);
    EXPECT_FALSE(service->GetVolumeLabel("/", label));
    // One fault hit in the by-label lookup and one on the device, which shows that the probe was
    // tried after the lookup had failed.
    EXPECT_EQ(faults.Injected(), 2);
    EXPECT_EQ(test::InjectedFaults::OpenDescriptors(), open_before);
  }
}

}  // namespace
}  // namespace quillon::platform
