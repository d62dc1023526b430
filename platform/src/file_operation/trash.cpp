#include "trash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "anonymous_files.h"
#include "paths.h"
#include "remove_tree.h"
#include "temporaries.h"
#include "trash_info.h"
#include "whole_files.h"

namespace quillon::platform::fileop {

namespace {

// A trash ready to take items: its "files" and "info" folders open.
struct Trash {
  FolderRef folder;
  FolderRef files;
  FolderRef info;
  std::string topdir;  // empty for the home trash, whose entries keep absolute paths
};

// Opens the folder `name` in `parent`, made first (mode 0700) when missing and `make`. With
// `owned` it must belong to us, and with `device` lie on that file system.
FolderRef OwnFolder(Context& ctx, bool make, const FolderRef& parent, const char* name, bool owned,
                    dev_t device = 0) {
  if (!parent) return nullptr;
  if (make && ctx.os.MkdirAt(parent->fd(), name, 0700) != 0 && errno != EEXIST) return nullptr;
  FolderRef folder = OpenChildFolder(ctx, parent->fd(), name, nullptr);
  if (!folder) return nullptr;
  struct stat st;
  if (ctx.os.Fstat(folder->fd(), &st) != 0) return nullptr;
  if ((owned && st.st_uid != ::geteuid()) || (device != 0 && st.st_dev != device)) return nullptr;
  return folder;
}

// Makes every missing folder of `path` (mode 0700, like the data folder it is). The path
// is the user's own setting, walked as given.
bool MakeFolders(Context& ctx, const std::string& path) {
  struct stat st;
  if (ctx.os.FstatAt(AT_FDCWD, path.c_str(), &st, 0) == 0) return S_ISDIR(st.st_mode);
  if (path == "/" || path == ".") return false;
  if (!MakeFolders(ctx, DirName(path))) return false;
  return ctx.os.MkdirAt(AT_FDCWD, path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool OpenParts(Context& ctx, bool make, const FolderRef& folder, Trash& trash) {
  if (!folder) return false;
  trash.folder = folder;
  trash.files = OwnFolder(ctx, make, folder, "files", false);
  trash.info = OwnFolder(ctx, make, folder, "info", false);
  return trash.files && trash.info;
}

// The device of the home trash: that of its nearest existing folder.
dev_t HomeTrashDevice(Context& ctx, std::string probe) {
  struct stat st {};
  while (ctx.os.FstatAt(AT_FDCWD, probe.c_str(), &st, 0) != 0 && probe != "/") probe = DirName(probe);
  return st.st_dev;
}

// The highest folder above the item on its own file system (the mount point), found by
// ".." from the item's folder; `levels` says how far up it is.
FolderRef TopFolder(Context& ctx, const FolderRef& start, dev_t device, std::size_t& levels) {
  FolderRef folder = start;
  levels = 0;
  for (;;) {
    FolderRef parent = OpenChildFolder(ctx, folder->fd(), "..", nullptr);
    if (!parent || parent->dev() != device || (parent->ino() == folder->ino())) return folder;
    folder = std::move(parent);
    ++levels;
  }
}

// Opens the trash `which` (0: $topdir/.Trash/$uid, 1: $topdir/.Trash-$uid) of the volume
// whose top folder is `top` on `device`, made first with `make`.
bool OpenVolumeTrash(Context& ctx, int which, bool make, const FolderRef& top, dev_t device, Trash& trash) {
  if (!top) return false;
  const std::string uid = std::to_string(::geteuid());
  if (which == 0) {
    // $topdir/.Trash only counts when it is a sticky folder of that file system, not a link.
    struct stat shared;
    if (ctx.os.FstatAt(top->fd(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(shared.st_mode) ||
        (shared.st_mode & S_ISVTX) == 0 || shared.st_dev != device)
      return false;
    return OpenParts(
        ctx, make,
        OwnFolder(ctx, make, OpenChildFolder(ctx, top->fd(), ".Trash", &shared), uid.c_str(), true, device),
        trash);
  }
  const std::string own_name = ".Trash-" + uid;
  return OpenParts(ctx, make, OwnFolder(ctx, make, top, own_name.c_str(), true, device), trash);
}

std::string Relative(const std::string& absolute, const std::string& topdir) {
  if (topdir.empty()) return absolute;
  if (topdir == "/") return absolute.substr(1);
  return absolute.substr(topdir.size() + 1);
}

// A name for the entry that leaves room for ".trashinfo" within the name limit; a long one
// is cut short before its number and extension, so that each number gives another name.
std::string EntryName(const std::string& base, unsigned n, bool is_folder) {
  constexpr std::size_t kRoom = NAME_MAX - (sizeof ".trashinfo" - 1);
  return n == 1 ? ShortenedName(base, is_folder, kRoom) : NumberedName(base, n, is_folder, kRoom);
}

// Writes `text` complete as the free name `name` in `info`: an anonymous file linked in,
// or (where there are none) a file made exclusively. 0, EEXIST when the name is taken, or
// the errno.
int WriteInfo(Context& ctx, const FolderRef& info, const std::string& name, const std::string& text) {
  int fd = ctx.refused.anonymous_files ? -1 : OpenAnonymousFile(ctx.os, info->fd(), 0600);
  const bool anonymous = fd >= 0;
  if (fd < 0 && errno == EOPNOTSUPP) ctx.refused.anonymous_files = true;
  if (fd < 0 && ctx.refused.anonymous_files)
    fd = ctx.os.OpenAt(info->fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno;
  int error = WriteAll(ctx.os, fd, text);
  if (error == 0 && anonymous) error = LinkAnonymousAt(ctx, fd, info->fd(), name.c_str());
  if (ctx.os.Close(fd) != 0 && error == 0) error = errno;
  if (error != 0 && !anonymous) ctx.os.UnlinkAt(info->fd(), name.c_str(), 0);
  return error;
}

// 0 when `item` went into `trash`; else the errno.
int TrashInto(Context& ctx, const Spot& item, const std::string& absolute, bool is_folder,
              const Trash& trash) {
  const std::string info_text = TrashInfoText(Relative(absolute, trash.topdir), std::time(nullptr));
  const std::string base = BaseName(absolute);
  for (unsigned n = 1; n < 100000; ++n) {
    const std::string name = EntryName(base, n, is_folder);
    const std::string info = name + ".trashinfo";
    int error = WriteInfo(ctx, trash.info, info, info_text);
    if (error == EEXIST) continue;
    if (error != 0) return error;
    if (ctx.os.RenameAt(item.dir(), item.name.c_str(), trash.files->fd(), name.c_str(), RENAME_NOREPLACE) ==
        0)
      return 0;
    error = errno;
    ctx.os.UnlinkAt(trash.info->fd(), info.c_str(), 0);
    if (error != EEXIST) return error;  // a stray item under that name: take the next one
  }
  return EEXIST;
}

// An item already in `trash`'s "files": deleted for good, and its ".trashinfo" with it when
// it is a trashed item itself. `inside` is false when the item lies elsewhere.
bool DeleteFromTrash(Context& ctx, const Spot& item, const struct stat& item_stat, const Trash& trash,
                     bool& inside) {
  inside = IsAtOrAbove(ctx, trash.files->dev(), trash.files->ino(), item.folder);
  if (!inside) return true;
  if (!RemoveTree(ctx, item, item_stat)) return false;
  if (item.folder->dev() == trash.files->dev() && item.folder->ino() == trash.files->ino())
    ctx.os.UnlinkAt(trash.info->fd(), (item.name + ".trashinfo").c_str(), 0);
  return true;
}

}  // namespace

std::vector<std::string> VolumeTrashFolders(Context& ctx, const std::string& topdir) {
  std::vector<std::string> found;
  const FolderRef top = OpenFolderByPath(ctx, topdir);
  if (!top) return found;
  const std::string uid = std::to_string(::geteuid());
  const std::string base = topdir == "/" ? std::string() : StripTrailingSlashes(topdir);
  for (int which = 0; which < 2; ++which) {
    Trash trash;
    if (OpenVolumeTrash(ctx, which, false, top, top->dev(), trash))
      found.push_back(base + (which == 0 ? "/.Trash/" + uid : "/.Trash-" + uid));
  }
  return found;
}

bool OpenTrashParts(Context& ctx, const std::string& folder, const std::string& topdir, TrashParts& parts) {
  Trash trash;
  bool opened = false;
  if (topdir.empty()) {
    opened = OpenParts(ctx, false, OpenFolderByPath(ctx, folder), trash);
  } else if (const FolderRef top = OpenFolderByPath(ctx, topdir)) {
    const std::string uid = std::to_string(::geteuid());
    const std::string base = topdir == "/" ? std::string() : StripTrailingSlashes(topdir);
    for (int which = 0; which < 2 && !opened; ++which)
      if (folder == base + (which == 0 ? "/.Trash/" + uid : "/.Trash-" + uid))
        opened = OpenVolumeTrash(ctx, which, false, top, top->dev(), trash);
  }
  if (!opened) return false;
  parts = {std::move(trash.folder), std::move(trash.files), std::move(trash.info)};
  return true;
}

std::string HomeTrashFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return JoinPath(StripTrailingSlashes(data), "Trash");
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return JoinPath(StripTrailingSlashes(home), ".local/share/Trash");
  return {};
}

bool TrashItem(Context& ctx, const Spot& item, const struct stat& item_stat) {
  ctx.StartItem(item.path);
  const std::string what = "cannot move '" + ShortPath(item.path) + "' to the trash";
  // The item's absolute path, for its entry only.
  char resolved[PATH_MAX];
  if (ctx.os.RealPath(DirName(item.path).c_str(), resolved) == nullptr)
    return ctx.Fail(item.path, errno, what);
  const std::string parent = resolved;
  const std::string absolute = JoinPath(parent, item.name);
  const bool is_folder = S_ISDIR(item_stat.st_mode);
  const dev_t device = item_stat.st_dev;

  // The trashes that may take the item, in the order to try them; each made only when it is
  // tried (`make`).
  const std::string home = HomeTrashFolder();
  const bool on_home = !home.empty() && HomeTrashDevice(ctx, home) == device;
  std::size_t levels = 0;
  const FolderRef top = on_home ? nullptr : TopFolder(ctx, item.folder, device, levels);
  std::string topdir = parent;
  for (std::size_t i = 0; i < levels; ++i) topdir = DirName(topdir);
  auto open_trash = [&](int which, bool make, Trash& trash) {
    if (which == 0 && on_home) {
      // The home file system has the home trash only: no trash folder is made at its top.
      return (!make || MakeFolders(ctx, home)) && OpenParts(ctx, make, OpenFolderByPath(ctx, home), trash);
    }
    if (on_home) return false;
    trash.topdir = topdir;
    return OpenVolumeTrash(ctx, which, make, top, device, trash);
  };

  // An item already in a trash is not trashed again.
  for (int which = 0; which < 2; ++which) {
    Trash trash;
    bool inside = false;
    if (open_trash(which, false, trash) && !DeleteFromTrash(ctx, item, item_stat, trash, inside))
      return false;
    if (inside) return true;
  }
  int error = EXDEV;
  for (int which = 0; which < 2; ++which) {
    Trash trash;
    if (!open_trash(which, true, trash)) continue;
    error = TrashInto(ctx, item, absolute, is_folder, trash);
    if (error != EXDEV) break;
  }
  if (error != 0)
    return ctx.Fail(item.path, error,
                    error == EXDEV ? "no trash on the file system of '" + ShortPath(item.path) +
                                         "' can take it; it was kept"
                                   : what,
                    error != EXDEV);
  ctx.FinishItems(1, 0);
  return true;
}

}  // namespace quillon::platform::fileop
