#include "temporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "folder_entries.h"
#include "paths.h"

namespace quillon::platform::fileop {

namespace {

constexpr std::size_t kNameMax = 255;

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
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".~qop-%ld-%llu", ctx.pid(),
                static_cast<unsigned long long>(ctx.NextTemporaryNumber()));
  std::string base = BaseName(target);
  const std::size_t room = kNameMax - 1 - std::char_traits<char>::length(suffix);
  if (base.size() > room) base.resize(room);
  return JoinPath(DirName(target), "." + base + suffix);
}

int CreateTemporaryFile(Context& ctx, const std::string& target, std::string& temp_path, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = TemporaryName(ctx, target);
    const int fd = ctx.os.OpenAt(AT_FDCWD, temp_path.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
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
  // By descriptor where the system allows it (it asks for CAP_DAC_READ_SEARCH), else through
  // the descriptor's name in /proc, which costs a path walk more.
  if (!ctx.empty_path_link_failed) {
    if (ctx.os.LinkAt(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != EPERM && errno != ENOENT && errno != EINVAL) return errno;
    ctx.empty_path_link_failed = true;
  }
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
  if (ctx.os.LinkAt(AT_FDCWD, proc_path, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int error = errno;
  struct stat proc;
  if (error == ENOENT && ctx.os.FstatAt(AT_FDCWD, "/proc/self/fd", &proc, 0) != 0) return EOPNOTSUPP;
  return error;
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
