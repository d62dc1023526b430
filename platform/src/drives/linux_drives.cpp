/*
 * Finds the drives of a Linux system in its mount table and answers queries from a list kept in
 * memory. ReadDrives turns the table into entries, and Reload stores them and has their letters
 * assigned. Queries that use the list call Sync first, which reloads it when the kernel has
 * flagged a change. One mutex guards the list, while label reads work on copies after it is
 * released. The monitor behind ChangeDescriptor only tells callers of changes and does not refresh
 * the list.
 */
#include "quillon/platform/linux_drives.h"

#include <blkid/blkid.h>
#include <fcntl.h>
#include <libmount/libmount.h>
#include <linux/cdrom.h>
#include <poll.h>
#include <sys/stat.h>

#include <dirent.h>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "descriptor.h"
#include "drives/drive_table.h"
#include "quillon/platform/file_system_calls.h"

namespace quillon::platform {

namespace {

using drives::DriveEntry;
using drives::MountClass;
using drives::MountEntry;

struct TableDeleter {
  void operator()(libmnt_table* t) const { mnt_unref_table(t); }
};
struct IterDeleter {
  void operator()(libmnt_iter* i) const { mnt_free_iter(i); }
};
struct MonitorDeleter {
  void operator()(libmnt_monitor* m) const { mnt_unref_monitor(m); }
};
struct ProbeDeleter {
  void operator()(blkid_struct_probe* p) const { blkid_free_probe(p); }
};

// libmount returns null for a field it does not have, and a std::string must not be built from
// null.
std::string Str(const char* s) {
  return s ? std::string(s) : std::string();
}

// The mounts of the table at `path` that are drives, in table order, bind mounts left out.
std::vector<DriveEntry> ReadDrives(const LinuxDrivesPaths& paths) {
  std::vector<DriveEntry> drives;
  std::unique_ptr<libmnt_table, TableDeleter> table(mnt_new_table());
  // A table that cannot be parsed gives an empty list, not an error.
  if (!table || mnt_table_parse_file(table.get(), paths.MountInfo.c_str()) != 0) return drives;
  std::unique_ptr<libmnt_iter, IterDeleter> iter(mnt_new_iter(MNT_ITER_FORWARD));
  libmnt_fs* fs = nullptr;
  std::vector<DriveEntry> all;
  while (mnt_table_next_fs(table.get(), iter.get(), &fs) == 0) {
    DriveEntry d;
    d.mount = MountEntry{.id = mnt_fs_get_id(fs),
                         .devno = mnt_fs_get_devno(fs),
                         .source = Str(mnt_fs_get_source(fs)),
                         .target = Str(mnt_fs_get_target(fs)),
                         .fstype = Str(mnt_fs_get_fstype(fs)),
                         .netfs = mnt_fs_is_netfs(fs) != 0};
    char* subvolume = nullptr;
    size_t subvolume_size = 0;
    // The value points into the option string and is not NUL-terminated, so its size must be used:
    // "rw,subvol=/@home" gives "/@home", 6 characters.
    if (mnt_optstr_get_option(mnt_fs_get_fs_options(fs), "subvol", &subvolume, &subvolume_size) == 0 &&
        subvolume)
      d.mount.subvolume.assign(subvolume, subvolume_size);
    // Only a node in /dev is looked at: stat of a device node never waits on a server.
    struct stat st {};
    const bool block = d.mount.source.rfind("/dev/", 0) == 0 &&
                       CurrentFileSystemCalls().FstatAt(AT_FDCWD, d.mount.source.c_str(), &st, 0) == 0 &&
                       S_ISBLK(st.st_mode);
    switch (drives::ClassifyMount(d.mount, block)) {
      case MountClass::NotADrive:
        // This continues the while loop, so the mount never reaches the push_back below.
        continue;
      case MountClass::Remote:
        d.type = DRIVE_REMOTE;
        break;
      case MountClass::RamDisk:
        d.type = DRIVE_RAMDISK;
        break;
      case MountClass::Block:
        // Only "/" can get here without a block device. It keeps rdev 0 and an empty device, so it
        // has no volume label to read later.
        if (block) {
          d.rdev = st.st_rdev;
          d.device = d.mount.source;
        }
        d.type = drives::BlockDriveType(paths.Sysfs, d.rdev, d.mount.fstype);
        break;
    }
    all.push_back(std::move(d));
  }
  // "/" first, so that a device mounted at "/" and elsewhere is listed as C.
  std::stable_partition(all.begin(), all.end(), [](const DriveEntry& d) { return d.mount.target == "/"; });
  for (DriveEntry& d : all) {
    // Compares with the drives already kept, so the first mount of a file system wins: a partition
    // mounted at /mnt/a and then at /srv/b is listed as /mnt/a only.
    const bool seen = std::any_of(drives.begin(), drives.end(), [&d](const DriveEntry& o) {
      return drives::SameFileSystem(o.mount, d.mount);
    });
    if (!seen) drives.push_back(std::move(d));
  }
  return drives;
}

int32_t IconOf(uint32_t type) {
  switch (type) {
    case DRIVE_FIXED:
      return kIconFixed;
    case DRIVE_REMOVABLE:
      return kIconRemovable;
    case DRIVE_CDROM:
      return kIconOptical;
    case DRIVE_REMOTE:
      return kIconRemote;
    case DRIVE_RAMDISK:
      return kIconRamDisk;
    default:
      return kIconDrive;
  }
}

// The label udev recorded for the device, from its by-label links.
std::optional<std::string> UdevLabel(const std::string& by_label, dev_t rdev) {
  FileSystemCalls& os = CurrentFileSystemCalls();
  Descriptor fd(os, os.OpenAt(AT_FDCWD, by_label.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!fd.valid()) return std::nullopt;
  DIR* dir = os.FdOpenDir(fd.get());
  if (!dir) return std::nullopt;
  fd.release();  // the listing owns it now
  std::optional<std::string> label;
  while (const dirent* e = os.ReadDir(dir)) {
    if (e->d_name[0] == '.') continue;
    struct stat st {};
    // The entries are links. With flags 0 the stat follows them to the device node, whose number
    // is then compared.
    if (os.FstatAt(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == rdev) {
      label = drives::DecodeUdevName(e->d_name);
      break;
    }
  }
  os.CloseDir(dir);
  return label;
}

// The label in the file system's superblock, read from the device itself.
std::optional<std::string> ProbedLabel(const std::string& device, uint32_t type, bool fail_critical) {
  // O_NONBLOCK: an optical drive whose tray is open answers at once instead of spinning up.
  FileSystemCalls& os = CurrentFileSystemCalls();
  const Descriptor fd(os,
                      os.OpenAt(AT_FDCWD, device.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
  if (!fd.valid()) return std::nullopt;
  // The drive is asked for its medium only when fail_critical is set; one without a readable disc
  // then ends the query before the probe reads from it.
  if (fail_critical && type == DRIVE_CDROM) {
    const int status = os.CdromDriveStatus(fd.get());
    // A loop-mounted image is no drive and answers ENOTTY: it always has its medium.
    if (status >= 0 && status != CDS_DISC_OK) return std::nullopt;
  }
  std::unique_ptr<blkid_struct_probe, ProbeDeleter> probe(blkid_new_probe());
  // Offset 0 and size 0 probe the whole device. The probe uses the descriptor without owning it
  // and, being declared later, is freed before the descriptor is closed.
  if (!probe || blkid_probe_set_device(probe.get(), fd.get(), 0, 0) != 0) return std::nullopt;
  blkid_probe_enable_superblocks(probe.get(), 1);
  blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL);
  // Finding nothing, conflicting signatures and errors all give nonzero results, and each counts
  // as no label.
  if (blkid_do_safeprobe(probe.get()) != 0) return std::nullopt;
  const char* value = nullptr;
  if (blkid_probe_lookup_value(probe.get(), "LABEL", &value, nullptr) != 0 || !value) return std::nullopt;
  // The text belongs to the probe, so it is copied before the probe is freed.
  return std::string(value);
}

// Public methods that use the list take the mutex, which is not recursive. Sync, Reload and Find
// expect it to be held and must not lock it; the constructor can do without, as no other thread
// has the object yet.
class LinuxDrives final : public Drives {
 public:
  explicit LinuxDrives(LinuxDrivesPaths paths)
      : paths_(std::move(paths)),
        table_fd_(
            CurrentFileSystemCalls(),
            CurrentFileSystemCalls().OpenAt(AT_FDCWD, paths_.MountInfo.c_str(), O_RDONLY | O_CLOEXEC, 0)) {
    // The table was opened before this first read, so a mount made between the two is still
    // flagged to the next Sync.
    Reload();
  }

  uint32_t GetLogicalDrives() override {
    std::lock_guard lock(mutex_);
    Sync();
    // C is bit 2 and D is bit 3, so these two alone give 4 + 8 = 12. A drive without a letter adds
    // no bit.
    uint32_t mask = 0;
    for (const DriveEntry& d : drives_)
      if (d.letter) mask |= 1u << (d.letter - 'A');
    return mask;
  }

  std::string RootPath(char letter) override {
    std::lock_guard lock(mutex_);
    Sync();
    for (const DriveEntry& d : drives_)
      if (d.letter != 0 && d.letter == letter) return d.mount.target;
    return {};
  }

  uint32_t GetDriveType(std::string_view root) override {
    std::lock_guard lock(mutex_);
    const DriveEntry* d = Find(root);
    return d ? d->type : DRIVE_NO_ROOT_DIR;
  }

  bool GetVolumeLabel(std::string_view root, std::string& label) override {
    std::string device;
    dev_t rdev = 0;
    uint32_t type = 0;
    {
      std::lock_guard lock(mutex_);
      const DriveEntry* d = Find(root);
      // Remote and RAM drives have no device to ask; their file systems are never touched.
      if (!d || d->device.empty()) return false;
      // Copied because d points into drives_, which another thread's reload may replace once the
      // lock is gone. The reads below can be slow and must not hold up other queries.
      device = d->device;
      rdev = d->rdev;
      type = d->type;
    }
    // The udev links come first, as they need no right to read the device itself; the probe is the
    // fallback.
    auto found = UdevLabel(paths_.ByLabel, rdev);
    if (!found) found = ProbedLabel(device, type, (error_mode_.load() & SEM_FAILCRITICALERRORS) != 0);
    if (!found) return false;
    label = std::move(*found);
    return true;
  }

  // An atomic exchange, so no lock is needed. The mode belongs to the whole object, not to the
  // calling thread.
  uint32_t SetErrorMode(uint32_t mode) override { return error_mode_.exchange(mode); }

  bool GetDisplayName(std::string_view root, std::string& name) override {
    std::string target;
    char letter = 0;
    {
      std::lock_guard lock(mutex_);
      const DriveEntry* d = Find(root);
      if (!d || d->letter == 0) return false;
      target = d->mount.target;
      letter = d->letter;
    }
    std::string label;
    // GetVolumeLabel locks the mutex itself, so holding it here would deadlock. Without a label
    // the name comes from the mount point.
    if (!GetVolumeLabel(root, label)) label.clear();
    name = drives::DisplayNameOf(label, target, letter);
    return true;
  }

  bool GetSmallIconIndex(std::string_view root, int32_t& index) override {
    std::lock_guard lock(mutex_);
    const DriveEntry* d = Find(root);
    if (!d) return false;
    index = IconOf(d->type);
    return true;
  }

  const std::vector<std::vector<std::string>>& SmallIconNames() override { return StandardSmallIconNames(); }

  int ChangeDescriptor() override {
    std::lock_guard lock(mutex_);
    // The monitor is made on the first call and then kept. A failure is remembered, so later calls
    // return -1 without trying again.
    if (!monitor_ && !monitor_failed_) {
      monitor_.reset(mnt_new_monitor());
      if (!monitor_ || mnt_monitor_enable_kernel(monitor_.get(), 1) != 0 ||
          mnt_monitor_get_fd(monitor_.get()) < 0) {
        monitor_.reset();
        monitor_failed_ = true;
      }
    }
    // The monitor owns this descriptor: a caller may poll it but must not close it.
    return monitor_ ? mnt_monitor_get_fd(monitor_.get()) : -1;
  }

  bool TakeChanges() override {
    std::lock_guard lock(mutex_);
    // Until ChangeDescriptor has made the monitor there is nothing to report.
    if (!monitor_) return false;
    bool changed = false;
    const char* file = nullptr;
    int type = 0;
    // Non-blocking: next_change looks at the events already there and returns 1 when none is left.
    while (mnt_monitor_next_change(monitor_.get(), &file, &type) == 0) changed = true;
    return changed;
  }

 private:
  // Reads the table again when the kernel says it changed since the last look: the mount
  // table polls POLLPRI once per change, and polling takes the notice.
  void Sync() {
    if (!table_fd_.valid()) return;
    pollfd p{.fd = table_fd_.get(), .events = POLLPRI, .revents = 0};
    // The timeout of 0 keeps queries from waiting. When nothing is flagged, or the poll fails, the
    // list stays as it is.
    if (CurrentFileSystemCalls().Poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR)) != 0) Reload();
  }

  void Reload() {
    drives_ = ReadDrives(paths_);
    // letters_ is not rebuilt with the list, which is how a mount that stayed keeps its letter.
    letters_.Assign(drives_);
  }

  // The root must equal the mount point exactly: "/mnt/usb/" does not find "/mnt/usb". The result
  // points into drives_, so it is good only while the caller holds the mutex and until the next
  // Reload.
  const DriveEntry* Find(std::string_view root) {
    Sync();
    for (const DriveEntry& d : drives_)
      if (d.letter != 0 && d.mount.target == root) return &d;
    return nullptr;
  }

  // Must stay declared before table_fd_, whose initializer reads the path from it.
  const LinuxDrivesPaths paths_;
  std::mutex mutex_;
  Descriptor table_fd_;
  std::vector<DriveEntry> drives_;
  drives::DriveLetters letters_;
  std::atomic<uint32_t> error_mode_{0};
  std::unique_ptr<libmnt_monitor, MonitorDeleter> monitor_;
  bool monitor_failed_ = false;
};

}  // namespace

std::unique_ptr<Drives> MakeLinuxDrives(const LinuxDrivesPaths& paths) {
  return std::make_unique<LinuxDrives>(paths);
}

}  // namespace quillon::platform
