#include "remove_tree.h"

#include <fcntl.h>

#include <cerrno>
#include <vector>

#include "paths.h"

namespace quillon::platform::fileop {

namespace {

// `dir_fd` holds the entry `name`; `shown` is its path for messages. Works through
// descriptors, so a folder swapped for a link meanwhile is never followed.
bool RemoveEntry(Context& ctx, int dir_fd, const char* name, const std::string& shown, bool is_folder) {
  if (!ctx.GoOn()) return false;
  ctx.StartItem(shown);
  if (!is_folder) {
    if (ctx.os.UnlinkAt(dir_fd, name, 0) != 0) return ctx.Fail(shown, errno, "cannot delete '" + shown + "'");
    ctx.FinishItems(1, 0);
    return true;
  }
  const int fd = ctx.os.OpenAt(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return ctx.Fail(shown, errno, "cannot delete '" + shown + "'");
  DIR* dir = ctx.os.FdOpenDir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ctx.os.Close(fd);
    return ctx.Fail(shown, error, "cannot delete '" + shown + "'");
  }
  // The names are read first: entries removed during a readdir scan may make it skip others.
  std::vector<std::pair<std::string, bool>> children;
  int error = 0;
  for (;;) {
    errno = 0;
    const struct dirent* entry = ctx.os.ReadDir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view child = entry->d_name;
    if (child == "." || child == "..") continue;
    bool child_is_folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat child_stat;
      child_is_folder = ctx.os.FstatAt(::dirfd(dir), entry->d_name, &child_stat, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISDIR(child_stat.st_mode);
    }
    children.emplace_back(child, child_is_folder);
  }
  bool ok = error == 0 || ctx.Fail(shown, error, "cannot read the folder '" + shown + "'");
  for (std::size_t i = 0; ok && i < children.size(); ++i)
    ok = RemoveEntry(ctx, ::dirfd(dir), children[i].first.c_str(), JoinPath(shown, children[i].first),
                     children[i].second);
  ctx.os.CloseDir(dir);
  if (!ok) return false;
  if (ctx.os.UnlinkAt(dir_fd, name, AT_REMOVEDIR) != 0)
    return ctx.Fail(shown, errno, "cannot delete '" + shown + "'");
  ctx.FinishItems(1, 0);
  return true;
}

}  // namespace

bool RemoveTree(Context& ctx, const std::string& path, bool is_folder) {
  return RemoveEntry(ctx, AT_FDCWD, path.c_str(), path, is_folder);
}

}  // namespace quillon::platform::fileop
