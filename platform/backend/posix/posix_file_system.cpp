// The POSIX file system: getdents64 over a directory descriptor, statx relative to it, all
// through the system-call seam.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>

#include "descriptor.h"
#include "interrupted.h"
#include "quillon/platform/directory.h"
#include "quillon/platform/file_attributes.h"
#include "quillon/platform/file_system_calls.h"

namespace quillon::platform {

namespace {

// Large enough that most directories come in one call.
constexpr size_t kListingBufferSize = 32 * 1024;

struct AlignedDelete {
  void operator()(char* p) const { ::operator delete[](p, std::align_val_t{64}); }
};
using ListingBuffer = std::unique_ptr<char[], AlignedDelete>;

// One buffer per thread serves listing after listing: a walk lists one directory at a time,
// and a fresh buffer per directory would leave the heap strewn with freed ones.
thread_local ListingBuffer spare_buffer;

ListingBuffer TakeBuffer() {
  if (spare_buffer) return std::move(spare_buffer);
  return ListingBuffer(new (std::align_val_t{64}, std::nothrow) char[kListingBufferSize]);
}

void ReturnBuffer(ListingBuffer buffer) {
  if (buffer && !spare_buffer) spare_buffer = std::move(buffer);
}
constexpr unsigned kDetailsMask =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_CTIME | STATX_BTIME;
// Links are examined, never followed; examining must not trigger an automount either.
constexpr int kExamineFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;

uint32_t AttributesOfType(mode_t type) {
  switch (type) {
    case S_IFDIR:
      return FILE_ATTRIBUTE_DIRECTORY;
    case S_IFREG:
      return FILE_ATTRIBUTE_ARCHIVE;
    case S_IFLNK:
      return FILE_ATTRIBUTE_REPARSE_POINT;
    default:  // devices, FIFOs and sockets
      return FILE_ATTRIBUTE_SYSTEM;
  }
}

// The attribute word that a listing's d_type gives, or false when the file system leaves
// the type unknown.
bool AttributesOfDirentType(unsigned char type, uint32_t& attributes) {
  switch (type) {
    case DT_DIR:
      attributes = FILE_ATTRIBUTE_DIRECTORY;
      return true;
    case DT_REG:
      attributes = FILE_ATTRIBUTE_ARCHIVE;
      return true;
    case DT_LNK:
      attributes = FILE_ATTRIBUTE_REPARSE_POINT;
      return true;
    case DT_CHR:
    case DT_BLK:
    case DT_FIFO:
    case DT_SOCK:
      attributes = FILE_ATTRIBUTE_SYSTEM;
      return true;
    default:
      return false;
  }
}

FILETIME ToFileTime(const struct statx_timestamp& stamp) {
  return UnixTimeToFileTime(stamp.tv_sec, stamp.tv_nsec);
}

void FillDetails(const struct statx& st, std::string_view name, EntryDetails& details) {
  const auto type = static_cast<mode_t>(st.stx_mode & S_IFMT);
  details.attributes = AttributesOfType(type) | HiddenBitOfName(name);
  if ((st.stx_mode & S_IWUSR) == 0) details.attributes |= FILE_ATTRIBUTE_READONLY;
  details.size = type == S_IFDIR ? 0 : st.stx_size;
  details.lastWriteTime = ToFileTime(st.stx_mtime);
  details.lastAccessTime = ToFileTime(st.stx_atime);
  // Some file systems report a birth time of exactly the epoch for entries made before they kept
  // one (ext4's root folder): that is no birth time, so the status change stands in as usual.
  const bool has_birth =
      (st.stx_mask & STATX_BTIME) != 0 && (st.stx_btime.tv_sec != 0 || st.stx_btime.tv_nsec != 0);
  details.creation_time = has_birth ? ToFileTime(st.stx_btime) : ToFileTime(st.stx_ctime);
  details.alternate_name.clear();
  details.listed_name.clear();
}

// A NUL-terminated copy of one entry name; refuses what no single name can be.
class NameBuffer {
 public:
  bool Set(std::string_view name) {
    if (name.empty() || name.size() > NAME_MAX) {
      errno = name.empty() ? ENOENT : ENAMETOOLONG;
      return false;
    }
    if (std::memchr(name.data(), '/', name.size()) != nullptr ||
        std::memchr(name.data(), '\0', name.size()) != nullptr) {
      errno = EINVAL;
      return false;
    }
    std::memcpy(text_, name.data(), name.size());
    text_[name.size()] = '\0';
    return true;
  }
  const char* c_str() const { return text_; }

 private:
  char text_[NAME_MAX + 1];
};

bool HasNul(const std::string& text) {
  return text.find('\0') != std::string::npos;
}

std::string_view LastComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

DirectoryId RootId(FileSystemCalls& os) {
  static const DirectoryId id = [&os] {
    struct stat st {};
    if (os.FstatAt(AT_FDCWD, "/", &st, 0) != 0) return DirectoryId{~uint64_t{0}, ~uint64_t{0}};
    return DirectoryId{st.st_dev, st.st_ino};
  }();
  return id;
}

constexpr int kDirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// openat2 can refuse to cross into another mount, which tells without an extra system call
// that a subdirectory is no mount root. Kernels before 5.6 lack it, and some sandboxes
// refuse it with EPERM; then every directory counts as a possible mount root.
std::atomic<bool> have_openat2{true};

// Opens the subdirectory `name` of `parent`; `crossedMount` tells whether the result may be
// a mount root.
int OpenSubdirectory(FileSystemCalls& os, int parent, const char* name, bool& crossed_mount) {
  if (have_openat2.load(std::memory_order_relaxed)) {
    struct open_how how {};
    how.flags = kDirectoryOpenFlags;
    how.resolve = RESOLVE_NO_XDEV;
    const int fd = RetryInterrupted([&] { return os.OpenAt2(parent, name, &how, sizeof how); });
    if (fd >= 0) {
      crossed_mount = false;
      return fd;
    }
    if (errno == ENOSYS || errno == EPERM)
      have_openat2.store(false, std::memory_order_relaxed);
    else if (errno != EXDEV)
      return -1;
  }
  crossed_mount = true;
  return RetryInterrupted([&] { return os.OpenAt(parent, name, kDirectoryOpenFlags, 0); });
}

class PosixDirectoryReader final : public DirectoryReader {
 public:
  PosixDirectoryReader(FileSystemCalls& os, int fd, bool may_be_mount_root)
      : os_(os), fd_(os, fd), may_be_mount_root_(may_be_mount_root) {}
  ~PosixDirectoryReader() override { ReturnBuffer(std::move(buffer_)); }
  PosixDirectoryReader(const PosixDirectoryReader&) = delete;
  PosixDirectoryReader& operator=(const PosixDirectoryReader&) = delete;

  bool Next(DirectoryEntry& entry) override {
    for (;;) {
      if (position_ >= filled_ && !Refill()) return false;  // errno tells the end (0) from a failure
      const auto* record = reinterpret_cast<const struct dirent64*>(buffer_.get() + position_);
      position_ += record->d_reclen;
      const size_t room = record->d_reclen - offsetof(struct dirent64, d_name);
      const std::string_view name(record->d_name, ::strnlen(record->d_name, room));
      // The root has no "." or ".." entries, as a drive's root has none.
      if (IsDotOrDotDot(name) && IsRoot()) continue;
      uint32_t attributes = 0;
      if (!AttributesOfDirentType(record->d_type, attributes) && !TypeOf(name, attributes)) continue;
      entry.name = name;
      entry.attributes = attributes | HiddenBitOfName(name);
      return true;
    }
  }

  bool Describe(std::string_view name, EntryDetails& details) override {
    NameBuffer buffer;
    if (!buffer.Set(name)) return false;
    struct statx st {};
    if (RetryInterrupted(
            [&] { return os_.Statx(fd_.get(), buffer.c_str(), kExamineFlags, kDetailsMask, &st); }) != 0)
      return false;
    FillDetails(st, name, details);
    return true;
  }

  std::unique_ptr<DirectoryReader> OpenChild(std::string_view name) override {
    NameBuffer buffer;
    if (!buffer.Set(name)) return nullptr;
    bool crossed_mount = true;
    const int fd = OpenSubdirectory(os_, fd_.get(), buffer.c_str(), crossed_mount);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixDirectoryReader>(os_, fd, crossed_mount);
  }

  DirectoryId Id() override {
    if (!id_) {
      struct stat st {};
      // fstat of an open descriptor does not fail in practice; should it, an identity that
      // matches no other keeps the walk going.
      id_ = os_.Fstat(fd_.get(), &st) == 0 ? DirectoryId{st.st_dev, st.st_ino}
                                           : DirectoryId{~uint64_t{0}, reinterpret_cast<uintptr_t>(this)};
    }
    return *id_;
  }

  bool MayBeMountRoot() const override { return may_be_mount_root_; }

 private:
  // Only a mount root can be the root "/": a directory reached without crossing a mount is not.
  bool IsRoot() {
    if (!is_root_) is_root_ = may_be_mount_root_ && Id() == RootId(os_);
    return *is_root_;
  }

  bool Refill() {
    if (done_) return Finish(error_);
    if (!buffer_) {
      buffer_ = TakeBuffer();
      if (!buffer_) return Finish(ENOMEM);
    }
    const ssize_t got =
        RetryInterrupted([&] { return os_.GetDents64(fd_.get(), buffer_.get(), kListingBufferSize); });
    if (got <= 0) return Finish(got < 0 ? errno : 0);  // the end, or a read error that ends the listing
    position_ = 0;
    filled_ = static_cast<size_t>(got);
    return true;
  }

  bool Finish(int error) {
    done_ = true;
    error_ = error;
    ReturnBuffer(std::move(buffer_));  // a directory kept open for its children needs none
    position_ = filled_ = 0;
    errno = error;
    return false;
  }

  // The type of an entry whose listing left it unknown; false when it has gone.
  bool TypeOf(std::string_view name, uint32_t& attributes) {
    NameBuffer buffer;
    if (!buffer.Set(name)) return false;
    struct statx st {};
    if (RetryInterrupted(
            [&] { return os_.Statx(fd_.get(), buffer.c_str(), kExamineFlags, STATX_TYPE, &st); }) != 0)
      return false;
    attributes = AttributesOfType(static_cast<mode_t>(st.stx_mode & S_IFMT));
    return true;
  }

  FileSystemCalls& os_;
  Descriptor fd_;
  bool may_be_mount_root_;
  std::optional<DirectoryId> id_;
  std::optional<bool> is_root_;
  bool done_ = false;
  int error_ = 0;  // why the listing ended
  ListingBuffer buffer_;
  size_t position_ = 0;
  size_t filled_ = 0;
};

std::unique_ptr<DirectoryReader> OpenReader(const char* path, int flags) {
  FileSystemCalls& os = CurrentFileSystemCalls();
  const int fd = RetryInterrupted([&] { return os.OpenAt(AT_FDCWD, path, flags, 0); });
  if (fd < 0) return nullptr;
  return std::make_unique<PosixDirectoryReader>(os, fd, /*mayBeMountRoot=*/true);
}

class PosixFileSystemImpl final : public FileSystem {
 public:
  std::unique_ptr<DirectoryReader> OpenDirectory(const std::string& path, bool follow_link) override {
    if (path.empty() || HasNul(path)) {
      errno = path.empty() ? ENOENT : EINVAL;
      return nullptr;
    }
    if (follow_link) return OpenReader(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A trailing "/" would make the kernel follow a link in the last component after all.
    std::string exact = path;
    while (exact.size() > 1 && exact.back() == '/') exact.pop_back();
    return OpenReader(exact.c_str(), kDirectoryOpenFlags);
  }

  bool DescribePath(const std::string& path, EntryDetails& details) override {
    if (path.empty() || HasNul(path)) {
      errno = path.empty() ? ENOENT : EINVAL;
      return false;
    }
    FileSystemCalls& os = CurrentFileSystemCalls();
    struct statx st {};
    if (RetryInterrupted(
            [&] { return os.Statx(AT_FDCWD, path.c_str(), kExamineFlags, kDetailsMask, &st); }) != 0)
      return false;
    FillDetails(st, LastComponent(path), details);
    return true;
  }

  size_t DirectoriesOpenable() override {
    FileSystemCalls& os = CurrentFileSystemCalls();
    struct rlimit limit {};
    if (os.GetRlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    // The descriptors held, counted in /proc/self/fd (the one the listing holds included);
    // without it, those a process holds at its start.
    size_t held = 3;
    if (const auto listing = OpenReader("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
      held = 0;
      for (DirectoryEntry entry; listing->Next(entry);)
        if (entry.name != "." && entry.name != "..") ++held;
    }
    const auto most = static_cast<size_t>(limit.rlim_cur);
    return most > held ? most - held : 0;
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystemImpl instance;
  return instance;
}

bool SystemFileSystemInUse() {
  return &CurrentFileSystem() == &SystemFileSystem() && &CurrentFileSystemCalls() == &SystemFileSystemCalls();
}

}  // namespace quillon::platform
