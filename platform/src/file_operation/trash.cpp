#include "trash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "paths.h"
#include "trash_info.h"

namespace quillon::platform::fileop {

namespace {

struct TrashCandidate {
  enum class Kind { kHome, kShared, kOwn } kind;
  std::string folder;  // holds files/ and info/
  std::string topdir;  // empty for the home trash, whose entries keep absolute paths
};

std::string Absolute(const std::string& path) {
  char resolved[PATH_MAX];
  const std::string parent = DirName(path);
  if (::realpath(parent.c_str(), resolved) == nullptr) return {};
  return JoinPath(resolved, BaseName(path));
}

// Makes `path` a folder of our own (mode 0700) if missing; true when it is then a real
// folder (not a link). With `owned`, it must also belong to us.
bool OwnFolder(Context& ctx, const std::string& path, bool owned) {
  if (ctx.os.MkdirAt(AT_FDCWD, path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (!LStat(ctx.os, path, st) || !S_ISDIR(st.st_mode)) return false;
  return !owned || st.st_uid == ::geteuid();
}

// Makes every missing folder of `path` (mode 0700, like the data folder it is).
bool MakeFolders(Context& ctx, const std::string& path) {
  struct stat st;
  if (LStat(ctx.os, path, st)) return S_ISDIR(st.st_mode);
  if (path == "/" || path == ".") return false;
  if (!MakeFolders(ctx, DirName(path))) return false;
  return OwnFolder(ctx, path, false);
}

bool PrepareTrash(Context& ctx, const std::string& folder) {
  return OwnFolder(ctx, JoinPath(folder, "files"), false) && OwnFolder(ctx, JoinPath(folder, "info"), false);
}

// The highest folder above `path` on the same device: the mount point.
std::string TopDir(Context& ctx, const std::string& absolute, dev_t device) {
  std::string dir = DirName(absolute);
  while (dir != "/") {
    const std::string parent = DirName(dir);
    struct stat st;
    if (!LStat(ctx.os, parent, st) || st.st_dev != device) break;
    dir = parent;
  }
  return dir;
}

// The trashes that may take an item on `device`, in the order to try them. Nothing is made
// here: a trash folder is made only when it is tried (Prepare).
std::vector<TrashCandidate> Candidates(Context& ctx, const std::string& absolute, dev_t device) {
  const std::string home = HomeTrashFolder();
  if (!home.empty()) {
    // The device of the home trash is that of its nearest existing folder.
    std::string probe = home;
    struct stat st {};
    while (!LStat(ctx.os, probe, st) && probe != "/") probe = DirName(probe);
    // The home file system has the home trash only: no trash folder is ever made at its top.
    if (st.st_dev == device) return {{TrashCandidate::Kind::kHome, home, {}}};
  }
  const std::string top = TopDir(ctx, absolute, device);
  const std::string uid = std::to_string(::geteuid());
  return {{TrashCandidate::Kind::kShared, JoinPath(JoinPath(top, ".Trash"), uid), top},
          {TrashCandidate::Kind::kOwn, JoinPath(top, ".Trash-" + uid), top}};
}

// Makes the trash ready to take an item on `device`; false when it cannot.
bool Prepare(Context& ctx, const TrashCandidate& trash, dev_t device) {
  struct stat st;
  switch (trash.kind) {
    case TrashCandidate::Kind::kHome:
      return MakeFolders(ctx, trash.folder) && PrepareTrash(ctx, trash.folder);
    case TrashCandidate::Kind::kShared: {
      // $topdir/.Trash only counts when it is a sticky folder of that file system, not a link.
      const std::string shared = DirName(trash.folder);
      if (!LStat(ctx.os, shared, st) || !S_ISDIR(st.st_mode) || (st.st_mode & S_ISVTX) == 0 ||
          st.st_dev != device)
        return false;
      return OwnFolder(ctx, trash.folder, true) && PrepareTrash(ctx, trash.folder);
    }
    case TrashCandidate::Kind::kOwn:
      return OwnFolder(ctx, trash.folder, true) && LStat(ctx.os, trash.folder, st) && st.st_dev == device &&
             PrepareTrash(ctx, trash.folder);
  }
  return false;
}

std::string Relative(const std::string& absolute, const std::string& topdir) {
  if (topdir.empty()) return absolute;
  if (topdir == "/") return absolute.substr(1);
  return absolute.substr(topdir.size() + 1);
}

// A name for the entry that leaves room for ".trashinfo" within the name limit.
std::string EntryName(const std::string& base, unsigned n, bool is_folder) {
  std::string name = n == 1 ? base : NumberedName(base, n, is_folder);
  constexpr std::size_t kRoom = 255 - 10;
  if (name.size() > kRoom) {
    name.resize(kRoom);
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0u) == 0x80u) name.pop_back();
    if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0u) name.pop_back();
  }
  return name;
}

bool WriteAll(Context& ctx, int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ctx.os.Write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// 0 when `path` went into `trash`; EXDEV when this trash cannot take it; else the errno.
int TrashInto(Context& ctx, const std::string& path, const std::string& absolute, bool is_folder,
              const TrashCandidate& trash) {
  const std::string info_text = TrashInfoText(Relative(absolute, trash.topdir), std::time(nullptr));
  const std::string base = BaseName(absolute);
  for (unsigned n = 1; n < 100000; ++n) {
    const std::string name = EntryName(base, n, is_folder);
    const std::string info = JoinPath(JoinPath(trash.folder, "info"), name + ".trashinfo");
    const int fd =
        ctx.os.OpenAt(AT_FDCWD, info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    const bool written = WriteAll(ctx, fd, info_text);
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    if (ctx.os.Close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
      ctx.os.UnlinkAt(AT_FDCWD, info.c_str(), 0);
      return error;
    }
    const std::string stored = JoinPath(JoinPath(trash.folder, "files"), name);
    if (ctx.os.RenameAt(AT_FDCWD, path.c_str(), AT_FDCWD, stored.c_str(), RENAME_NOREPLACE) == 0) return 0;
    error = errno;
    ctx.os.UnlinkAt(AT_FDCWD, info.c_str(), 0);
    if (error != EEXIST) return error;  // a stray item under that name: take the next one
  }
  return EEXIST;
}

}  // namespace

std::string HomeTrashFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return JoinPath(StripTrailingSlashes(data), "Trash");
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return JoinPath(StripTrailingSlashes(home), ".local/share/Trash");
  return {};
}

bool TrashItem(Context& ctx, const std::string& path, const struct stat& path_stat) {
  ctx.StartItem(path);
  const std::string absolute = Absolute(path);
  if (absolute.empty()) return ctx.Fail(path, errno, "cannot move '" + path + "' to the trash");
  const bool is_folder = S_ISDIR(path_stat.st_mode);
  int error = EXDEV;
  for (const TrashCandidate& trash : Candidates(ctx, absolute, path_stat.st_dev)) {
    if (!Prepare(ctx, trash, path_stat.st_dev)) continue;
    error = TrashInto(ctx, path, absolute, is_folder, trash);
    if (error != EXDEV) break;
  }
  if (error != 0)
    return ctx.Fail(path, error,
                    error == EXDEV ? "no trash on the file system of '" + path + "' can take it; it was kept"
                                   : "cannot move '" + path + "' to the trash");
  ctx.FinishItems(1, 0);
  return true;
}

}  // namespace quillon::platform::fileop
