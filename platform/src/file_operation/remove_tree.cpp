#include "remove_tree.h"

#include <fcntl.h>

#include <cerrno>
#include <vector>

#include "folder_entries.h"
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
  DIR* dir = OpenFolder(ctx.os, dir_fd, name);
  if (dir == nullptr) return ctx.Fail(shown, errno, "cannot delete '" + shown + "'");
  // The names are read first: entries removed during a readdir scan may make it skip others.
  std::vector<FolderEntry> children;
  const int error = ReadFolderEntries(ctx.os, dir, children);
  bool ok = error == 0 || ctx.Fail(shown, error, "cannot read the folder '" + shown + "'");
  for (std::size_t i = 0; ok && i < children.size(); ++i) {
    const FolderEntry& child = children[i];
    bool child_is_folder = child.type == DT_DIR;
    if (child.type == DT_UNKNOWN) {
      struct stat child_stat;
      child_is_folder =
          ctx.os.FstatAt(::dirfd(dir), child.name.c_str(), &child_stat, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISDIR(child_stat.st_mode);
    }
    ok = RemoveEntry(ctx, ::dirfd(dir), child.name.c_str(), JoinPath(shown, child.name), child_is_folder);
  }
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
