// Directory enumeration: the one service under FindFirst and the file finder.
//
// The process uses one FileSystem at a time: the system's own unless a test has installed
// another (a fake that reports entries no real file system can show). A call that fails
// returns false or null and leaves the reason in errno, as the system's own calls do
// (file_system_calls.h); nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "quillon/platform/file_time.h"
#include "quillon/platform/replaceable_service.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

// What a listing tells about one entry before it is examined: its name and its attribute
// word except, possibly, the read-only bit (which over POSIX needs the entry's mode).
struct QUILLON_PLATFORM_EXPORT DirectoryEntry {
  std::string_view name;
  uint32_t attributes = 0;
};

// What examining one entry tells (links are never followed).
struct QUILLON_PLATFORM_EXPORT EntryDetails {
  uint32_t attributes = 0;
  uint64_t size = 0;
  FILETIME creation_time;
  FILETIME lastAccessTime;
  FILETIME lastWriteTime;
  std::string alternate_name;  // the short name; empty where the system has none
  // The entry's own name, as its folder lists it, where DescribePath found it under another
  // spelling (Windows looks a name up without regard to case, and by its short name too);
  // empty where the name asked for is the entry's own.
  std::string listed_name;
};

// Identity of an open directory, to notice a tree that leads back into itself.
struct QUILLON_PLATFORM_EXPORT DirectoryId {
  uint64_t device = 0;
  uint64_t inode = 0;

  friend bool operator==(const DirectoryId&, const DirectoryId&) = default;
};

// One open directory, read once from start to end.
class QUILLON_PLATFORM_EXPORT DirectoryReader {
 public:
  virtual ~DirectoryReader() = default;

  // The next entry, in the directory's own order ("." and ".." too, except in the root "/");
  // false at the end (errno 0) or when reading fails (errno set; the listing then ends
  // early). `entry.name` stays valid until the next call.
  virtual bool Next(DirectoryEntry& entry) = 0;

  // Examines the entry `name` of this directory. False, with errno set, when it has gone or
  // cannot be examined.
  virtual bool Describe(std::string_view name, EntryDetails& details) = 0;

  // Opens the subdirectory `name` of this directory, not following a link. Null, with errno
  // set, when it cannot be opened.
  virtual std::unique_ptr<DirectoryReader> OpenChild(std::string_view name) = 0;

  // The device and inode of this directory (the first call may cost a system call).
  virtual DirectoryId Id() = 0;

  // False only when this directory is known not to be the root of a mount, having been
  // opened from its parent without crossing into another one. Only a mount (a bind mount)
  // can make a tree lead back into itself, so a walk asks for Id() where this is true.
  virtual bool MayBeMountRoot() const = 0;
};

class QUILLON_PLATFORM_EXPORT FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the directory `path`. Links on the way are followed, as for a path a user typed;
  // a link in the last component only when `followLink` is set (a walk that found the
  // directory by listing its parent opens it without). Null, with errno set (ENOENT, ENOTDIR,
  // ELOOP, EACCES, ...), when it cannot be read.
  virtual std::unique_ptr<DirectoryReader> OpenDirectory(const std::string& path, bool follow_link) = 0;

  // Examines the single entry that `path` names, without listing its directory. False, with
  // errno set, when it does not exist or cannot be examined.
  virtual bool DescribePath(const std::string& path, EntryDetails& details) = 0;

  // About how many more directories the process may hold open at once: under POSIX its
  // descriptor limit less the descriptors it holds. SIZE_MAX, the default, where no such
  // limit applies. A walk on several threads sizes itself by it, so that its threads do not
  // take from each other the descriptors that each needs.
  virtual size_t DirectoriesOpenable() { return SIZE_MAX; }
};

// The file system in use: the system's own unless another is installed (replaceable_service.h).
QUILLON_PLATFORM_EXPORT FileSystem& CurrentFileSystem();
QUILLON_PLATFORM_EXPORT FileSystem* InstallFileSystem(FileSystem* service);
using ScopedFileSystem = ScopedService<&InstallFileSystem>;

// The system's own file system, over POSIX or Win32 (what CurrentFileSystem gives when
// nothing is installed).
QUILLON_PLATFORM_EXPORT FileSystem& SystemFileSystem();

// True when the file system in use is the system's own and nothing beneath it is faked (on
// POSIX, the system-call seam neither): only then is a walk worth spreading over threads.
QUILLON_PLATFORM_EXPORT bool SystemFileSystemInUse();

}  // namespace quillon::platform
