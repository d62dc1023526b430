// Reading a folder's names through the system-call seam, links never followed.
#pragma once

#include <dirent.h>

#include <string>
#include <vector>

#include "quillon/platform/file_system_calls.h"

namespace quillon::platform::fileop {

struct FolderEntry {
  std::string name;
  unsigned char type;  // the listing's d_type (DT_UNKNOWN where the file system does not say)
};

// Opens the folder `name` in `dir_fd` (AT_FDCWD for a path) without following a link.
// Null, with errno set, when it cannot be opened.
DIR* OpenFolder(FileSystemCalls& os, int dir_fd, const char* name);
// A listing over the folder open as `fd`, taking the descriptor (closed when it fails).
// Null, with errno set, when it fails.
DIR* FolderFromDescriptor(FileSystemCalls& os, int fd);
// Appends every entry but "." and ".." to `entries`. 0 when the whole listing was read, else
// the errno of the read that failed (the entries read before it are kept).
int ReadFolderEntries(FileSystemCalls& os, DIR* dir, std::vector<FolderEntry>& entries);

}  // namespace quillon::platform::fileop
