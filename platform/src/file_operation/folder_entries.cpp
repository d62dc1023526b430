/*
 * Turns a folder's name or descriptor into a listing, and the listing into entries; it stays open
 * for the caller to close.
 */
#include "folder_entries.h"

#include <fcntl.h>

#include <cerrno>
#include <string_view>

namespace quillon::platform::fileop {

DIR* OpenFolder(FileSystemCalls& os, int dir_fd, const char* name) {
  const int fd = os.OpenAt(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  return fd < 0 ? nullptr : FolderFromDescriptor(os, fd);
}

DIR* FolderFromDescriptor(FileSystemCalls& os, int fd) {
  DIR* dir = os.FdOpenDir(fd);
  if (dir == nullptr) {
    // Close may change errno, so the cause is saved around it.
    const int error = errno;
    os.Close(fd);
    errno = error;
  }
  return dir;
}

int ReadFolderEntries(FileSystemCalls& os, DIR* dir, std::vector<FolderEntry>& entries) {
  for (;;) {
    // A null from readdir means the end or an error; only an errno cleared beforehand tells which.
    errno = 0;
    const struct dirent* entry = os.ReadDir(dir);
    if (entry == nullptr) return errno;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), entry->d_type});
  }
}

}  // namespace quillon::platform::fileop
