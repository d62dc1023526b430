#include "temporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "anonymous_files.h"
#include "folder_entries.h"
#include "paths.h"

namespace quillon::platform::fileop {

namespace {

// Empties the folder open as `fd` (taking the descriptor) through descriptors only.
void EmptyFolder(Context& ctx, int fd) {
  // It may already have a read-only copy's permissions.
  ctx.os.Fchmod(fd, 0700);
  DIR* dir = FolderFromDescriptor(ctx.os, fd);
  if (dir == nullptr) return;
  std::vector<FolderEntry> entries;
  ReadFolderEntries(ctx.os, dir, entries);  // what cannot be read cannot be removed either
  for (const FolderEntry& entry : entries) {
    const char* name = entry.name.c_str();
    if (ctx.os.UnlinkAt(::dirfd(dir), name, 0) == 0 || (errno != EISDIR && errno != EPERM)) continue;
    const int child = ctx.os.OpenAt(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (child < 0) continue;
    EmptyFolder(ctx, child);
    ctx.os.UnlinkAt(::dirfd(dir), name, AT_REMOVEDIR);
  }
  ctx.os.CloseDir(dir);
}

}  // namespace

std::string TemporaryName(Context& ctx, const std::string& target) {
  return JoinPath(DirName(target), ctx.names.Next(BaseName(target)));
}

int CreateTemporaryFile(Context& ctx, const std::string& target, std::string& temp_path, mode_t mode) {
  int fd = -1;
  temp_path = MakeTemporary(ctx, target, [&](const std::string& temp) {
    return fd = ctx.os.OpenAt(AT_FDCWD, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              mode);
  });
  return temp_path.empty() ? -1 : fd;
}

int RenameInto(Context& ctx, const std::string& from, const std::string& to, bool replace) {
  if (ctx.os.RenameAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), replace ? 0 : RENAME_NOREPLACE) == 0)
    return 0;
  const int error = errno;
  if (replace || error != EINVAL) return error;
  // A file system without RENAME_NOREPLACE: look first. The window between the look and the
  // rename is the one every tool has on such a file system.
  struct stat existing;
  if (LStat(ctx.os, to, existing)) return EEXIST;
  if (ctx.os.RenameAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) return 0;
  return errno;
}

int LinkAnonymous(Context& ctx, int fd, const std::string& path) {
  return LinkAnonymousFile(ctx.os, fd, AT_FDCWD, path.c_str(), ctx.refused.empty_path_link);
}

void RemoveTemporary(Context& ctx, const std::string& temp_path, bool is_folder) {
  const int saved = errno;
  ctx.os.UnlinkAt(AT_FDCWD, temp_path.c_str(), is_folder ? AT_REMOVEDIR : 0);
  errno = saved;
}

void RemoveTemporaryTree(Context& ctx, const std::string& temp_path) {
  const int saved = errno;
  const int fd =
      ctx.os.OpenAt(AT_FDCWD, temp_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd >= 0) {
    EmptyFolder(ctx, fd);
    ctx.os.UnlinkAt(AT_FDCWD, temp_path.c_str(), AT_REMOVEDIR);
  }
  errno = saved;
}

}  // namespace quillon::platform::fileop
