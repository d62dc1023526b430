#include "copy_item.h"

#include <fcntl.h>

#include <cerrno>
#include <vector>

#include "copy_data.h"
#include "descriptor.h"
#include "folder_entries.h"
#include "moved_sources.h"
#include "paths.h"
#include "temporaries.h"

namespace quillon::platform::fileop {

namespace {

// The permission bits a copy gets: all of them, but set-user-ID and set-group-ID only when
// the copy has the source's owner and group (a copy made by root must not become a
// set-user-ID root program).
mode_t KeptMode(const struct stat& source, const struct stat& copy) {
  mode_t mode = source.st_mode & 07777;
  if (source.st_uid != copy.st_uid || source.st_gid != copy.st_gid) mode &= ~mode_t{06000};
  return mode;
}

bool SameContentsState(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

std::string CopyWhat(const Context& ctx, const std::string& source, const std::string& target) {
  return "cannot copy '" + source + "' to '" + ctx.Shown(target) + "'";
}

// Renames the finished temporary into place; when the target name was taken meanwhile,
// settles the collision again and retries, without copying anew.
bool Place(Context& ctx, const std::string& source, const struct stat& source_stat, const std::string& temp,
           Target target, bool& placed) {
  const int error = PlaceSettlingCollisions(
      ctx, Verb::kCopy, source, source_stat, target,
      [&](const Target& t) { return RenameInto(ctx, temp, t.path, t.how == Placement::kReplace); });
  placed = error == 0;
  if (placed) return true;
  RemoveTemporary(ctx, temp);
  if (error > 0) return ctx.Fail(target.path, error, CopyWhat(ctx, source, target.path));
  return target.how == Placement::kSkip;
}

// Where a file's copy is being written: an anonymous file (no temporary name), a named
// temporary beside the target, or the target itself inside a folder still being filled
// under a temporary name.
struct Copy {
  std::string temp;     // empty for an anonymous file
  bool direct = false;  // written under its own name in a folder that has no real name yet
  bool anonymous() const { return temp.empty() && !direct; }
};

// Names the finished copy: links an anonymous file in, or renames the temporary into place.
// When the name was taken meanwhile, settles the collision again and retries without
// copying anew.
// `unnamable` is set (nothing recorded) when an anonymous file cannot be given a name here.
bool PlaceCopy(Context& ctx, const std::string& source, const struct stat& source_stat, int fd, Copy& copy,
               Target& target, bool& placed, bool& unnamable) {
  unnamable = false;
  const int error =
      PlaceSettlingCollisions(ctx, Verb::kCopy, source, source_stat, target, [&](const Target& t) {
        if (copy.anonymous() && t.how == Placement::kReplace) {
          // Only a rename replaces atomically, and only a named file can be renamed.
          std::string temp = MakeTemporary(ctx, t.path, [&](const std::string& path) {
            errno = LinkAnonymous(ctx, fd, path);
            return errno == 0 ? 0 : -1;
          });
          // No free temporary name is no reason to settle the collision again.
          if (temp.empty()) return errno == EEXIST ? EIO : errno;
          copy.temp = std::move(temp);
        }
        return copy.anonymous() ? LinkAnonymous(ctx, fd, t.path)
                                : RenameInto(ctx, copy.temp, t.path, t.how == Placement::kReplace);
      });
  placed = error == 0;
  if (placed) return true;
  if (error == EOPNOTSUPP && copy.anonymous()) return !(unnamable = true);
  if (!copy.anonymous()) RemoveTemporary(ctx, copy.temp);
  if (error > 0) return ctx.Fail(target.path, error, CopyWhat(ctx, source, target.path));
  return target.how == Placement::kSkip;
}

bool CopyFile(Context& ctx, const std::string& source, Target target, bool move) {
  Descriptor in(ctx.os, ctx.os.OpenAt(AT_FDCWD, source.c_str(),
                                      O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0));
  if (in.get() < 0) return ctx.Fail(source, errno, "cannot read '" + source + "'");
  struct stat before;
  if (ctx.os.Fstat(in.get(), &before) != 0) return ctx.Fail(source, errno, "cannot read '" + source + "'");
  if (!S_ISREG(before.st_mode))  // replaced since it was listed
    return ctx.Fail(source, EAGAIN, "'" + source + "' changed while it was copied");

  // Made with its final permission bits where the umask allows, so no fchmod is needed;
  // set-ID and sticky bits are only ever set afterwards.
  const mode_t create_mode = before.st_mode & 0777;
  const std::string folder = DirName(target.path);
  Copy copy;
  int out_fd = -1;
  if (target.how == Placement::kNew && ctx.staged.active()) {
    out_fd = ctx.os.OpenAt(AT_FDCWD, target.path.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, create_mode);
    if (out_fd < 0) return ctx.Fail(target.path, errno, CopyWhat(ctx, source, target.path));
    copy.direct = true;
  } else if (target.how == Placement::kNew && !ctx.refused.anonymous_files) {
    out_fd = ctx.os.OpenAt(AT_FDCWD, folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, create_mode);
    if (out_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
      ctx.refused.anonymous_files = true;
    if (out_fd < 0 && !ctx.refused.anonymous_files)
      return ctx.Fail(target.path, errno, CopyWhat(ctx, source, target.path));
  }
  if (out_fd < 0) {
    out_fd = CreateTemporaryFile(ctx, target.path, copy.temp, create_mode);
    if (out_fd < 0) return ctx.Fail(target.path, errno, CopyWhat(ctx, source, target.path));
  }
  Descriptor out(ctx.os, out_fd);
  auto fail = [&](int error) {
    if (copy.direct) {
      RemoveTemporary(ctx, target.path);
    } else if (!copy.anonymous()) {
      RemoveTemporary(ctx, copy.temp);
    }
    if (error == kFileOperationCancelled) return ctx.Cancel();
    return ctx.Fail(source, error, CopyWhat(ctx, source, target.path));
  };

  std::uint64_t copied = 0;
  if (const int error = CopyData(ctx, in.get(), before, out.get(), ctx.FolderDevice(folder), copied);
      error != 0)
    return fail(error);
  if (move) {
    // Only a complete, unchanged copy may stand in for a source that is about to go.
    struct stat after;
    struct stat written;
    if (ctx.os.Fstat(in.get(), &after) != 0 || ctx.os.Fstat(out.get(), &written) != 0) return fail(errno);
    if (!SameContentsState(before, after) || copied != static_cast<std::uint64_t>(after.st_size))
      return fail(EAGAIN);
    if (written.st_size != after.st_size) return fail(EIO);
  }
  if ((before.st_mode & 07000) != 0) {
    struct stat written;
    if (ctx.os.Fstat(out.get(), &written) != 0 || ctx.os.Fchmod(out.get(), KeptMode(before, written)) != 0)
      return fail(errno);
  } else if (!ctx.CreateKeepsMode(create_mode) && ctx.os.Fchmod(out.get(), create_mode) != 0) {
    return fail(errno);
  }
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  if (ctx.os.Futimens(out.get(), times) != 0) return fail(errno);

  bool placed = false;
  bool unnamable = false;
  if (copy.direct) {
    if (const int error = out.Close(); error != 0) return fail(error);
    placed = true;
  } else if (copy.anonymous()) {
    // Named while still open: an anonymous file vanishes with its last descriptor.
    if (!PlaceCopy(ctx, source, before, out.get(), copy, target, placed, unnamable)) {
      if (!unnamable) return false;
      // No way to name anonymous files here (no /proc, no right to link by descriptor):
      // this file and every later one go under temporary names.
      ctx.refused.anonymous_files = true;
      out.Close();
      return CopyFile(ctx, source, target, move);
    }
    if (const int error = out.Close(); error != 0) {
      // A write that failed late: the copy cannot be trusted.
      if (placed) ctx.os.UnlinkAt(AT_FDCWD, target.path.c_str(), 0);
      return ctx.Fail(source, error, CopyWhat(ctx, source, target.path));
    }
  } else {
    if (const int error = out.Close(); error != 0) return fail(error);
    if (!PlaceCopy(ctx, source, before, -1, copy, target, placed, unnamable)) return false;
  }
  ctx.FinishItems(1, 0);
  if (placed && move) return RemoveSourceLater(ctx, source, before, target.path);
  return true;
}

bool CopyLink(Context& ctx, const std::string& source, const struct stat& source_stat, const Target& target,
              bool move) {
  std::vector<char> link(static_cast<std::size_t>(source_stat.st_size) + 2);
  ssize_t length;
  for (;;) {
    length = ctx.os.ReadlinkAt(AT_FDCWD, source.c_str(), link.data(), link.size());
    if (length < 0) return ctx.Fail(source, errno, "cannot read the link '" + source + "'");
    if (static_cast<std::size_t>(length) < link.size()) break;
    link.resize(link.size() * 2);
  }
  link[static_cast<std::size_t>(length)] = '\0';
  const std::string temp = MakeTemporary(ctx, target.path, [&](const std::string& path) {
    return ctx.os.SymlinkAt(link.data(), AT_FDCWD, path.c_str());
  });
  if (temp.empty()) return ctx.Fail(target.path, errno, CopyWhat(ctx, source, target.path));
  const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
  ctx.os.UtimensAt(AT_FDCWD, temp.c_str(), times, AT_SYMLINK_NOFOLLOW);  // not every file system keeps them
  bool placed = false;
  if (!Place(ctx, source, source_stat, temp, target, placed)) return false;
  ctx.FinishItems(1, 0);
  if (placed && move) return RemoveSourceLater(ctx, source, source_stat, target.path);
  return true;
}

bool CopyFifo(Context& ctx, const std::string& source, const struct stat& source_stat, const Target& target,
              bool move) {
  const std::string temp = MakeTemporary(ctx, target.path, [&](const std::string& path) {
    return ctx.os.MkfifoAt(AT_FDCWD, path.c_str(), 0600);
  });
  if (temp.empty()) return ctx.Fail(target.path, errno, CopyWhat(ctx, source, target.path));
  struct stat copy;
  LStat(ctx.os, temp, copy);
  ctx.os.FchmodAt(AT_FDCWD, temp.c_str(), KeptMode(source_stat, copy));
  const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
  ctx.os.UtimensAt(AT_FDCWD, temp.c_str(), times, AT_SYMLINK_NOFOLLOW);
  bool placed = false;
  if (!Place(ctx, source, source_stat, temp, target, placed)) return false;
  ctx.FinishItems(1, 0);
  if (placed && move) return RemoveSourceLater(ctx, source, source_stat, target.path);
  return true;
}

// Renames a new folder, filled under the temporary name `made`, into place. Should its name
// have been taken meanwhile, settles the collision again: another free name is tried, a
// folder that appeared gets the source's contents merged into it anew. `published` is set
// when the folder took a name; otherwise nothing of it is left. After a failure or a cancel
// (`complete` false) nothing more is asked: the folder then takes its name only if it is
// still free.
bool PublishFolder(Context& ctx, const std::string& source, const struct stat& source_stat,
                   const std::string& made, Target target, bool complete, bool& published) {
  auto publish = [&](const Target& t) { return RenameInto(ctx, made, t.path, false); };
  // After a failure or a cancel nothing more is asked: a name taken meanwhile ends it.
  const int error = complete ? PlaceSettlingCollisions(ctx, Verb::kCopy, source, source_stat, target, publish)
                             : publish(target);
  published = error == 0;
  if (published) return true;
  RemoveTemporaryTree(ctx, made);
  if (error == EEXIST) return false;
  if (error > 0) return ctx.Fail(target.path, error, CopyWhat(ctx, source, target.path));
  // The new answer to a folder that appeared meanwhile: merge anew, or leave it.
  if (target.how == Placement::kMerge) return CopyToTarget(ctx, source, source_stat, target, false);
  return target.how == Placement::kSkip;
}

bool CopyFolder(Context& ctx, const std::string& source, const struct stat& source_stat, const Target& target,
                bool move) {
  const bool created = target.how == Placement::kNew;
  // A new folder of a copy is filled under a hidden temporary name and renamed into place
  // at the end, so that the files in it can be written under their own names directly (no
  // half-written file ever has a real name, and each costs fewer calls). Folders inside it
  // are simply made. A move keeps the slower way: its sources go in batches, each once its
  // copies are known to be in place.
  const bool staged = created && !move && !ctx.staged.active();
  std::string made = target.path;  // where the contents go
  if (staged) {
    made = MakeTemporary(ctx, target.path, [&](const std::string& path) {
      return ctx.os.MkdirAt(AT_FDCWD, path.c_str(), 0700);
    });
    if (made.empty()) return ctx.Fail(target.path, errno, CopyWhat(ctx, source, target.path));
    ctx.staged.folder = made;
    ctx.staged.final_path = target.path;
  } else if (created && ctx.os.MkdirAt(AT_FDCWD, target.path.c_str(), 0700) != 0) {
    // Made private first so that a read-only source folder can still be filled; it gets its
    // own permissions once its contents are in.
    if (errno != EEXIST) return ctx.Fail(target.path, errno, CopyWhat(ctx, source, target.path));
    const Target again =
        ResolveTarget(ctx, move ? Verb::kMove : Verb::kCopy, source, source_stat, target.path);
    if (again.how == Placement::kSkip) return true;
    if (again.how == Placement::kStop) return false;
    return CopyToTarget(ctx, source, source_stat, again, move);  // taken meanwhile
  }
  std::vector<std::string> names;
  std::vector<bool> regular;
  bool ok = ListFolder(ctx, source, names, &regular);
  for (std::size_t i = 0; ok && i < names.size(); ++i) {
    const std::string child = JoinPath(source, names[i]);
    struct stat child_stat {};
    // A regular file going to a free name needs no lstat: the copy reads its state from the
    // open file, and nothing needs it to settle a collision.
    if (created && regular[i]) {
      child_stat.st_mode = S_IFREG;
    } else if (!LStat(ctx.os, child, child_stat)) {
      ok = ctx.Fail(child, errno, "cannot read '" + child + "'");
      break;
    }
    // Nothing can be in the way inside a folder just made; should something appear
    // meanwhile, the exclusive placement finds it and settles it then.
    const std::string child_target = JoinPath(made, names[i]);
    ok = created ? ctx.GoOn() && CopyToTarget(ctx, child, child_stat, {Placement::kNew, child_target}, move)
                 : CopyItem(ctx, child, child_stat, child_target, move);
  }
  if (created) {
    struct stat copy;
    if (LStat(ctx.os, made, copy)) ctx.os.FchmodAt(AT_FDCWD, made.c_str(), KeptMode(source_stat, copy));
    const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
    ctx.os.UtimensAt(AT_FDCWD, made.c_str(), times, 0);
  }
  if (staged) {
    ctx.staged.Clear();
    // After a failure or a cancel, what was copied completely stays, as it does elsewhere.
    bool published = false;
    const bool result = PublishFolder(ctx, source, source_stat, made, target, ok, published);
    if (!published) return result;
  }
  if (!ok) return false;
  ctx.FinishItems(1, 0);
  // A folder goes once the sources in it are gone, which waits for their copies to be on disk.
  return move ? RemoveSourceLater(ctx, source, source_stat, target.path, true) : true;
}

}  // namespace

bool ListFolder(Context& ctx, const std::string& path, std::vector<std::string>& names,
                std::vector<bool>* regular) {
  DIR* dir = OpenFolder(ctx.os, AT_FDCWD, path.c_str());
  if (dir == nullptr) return ctx.Fail(path, errno, "cannot read the folder '" + path + "'");
  std::vector<FolderEntry> entries;
  const int error = ReadFolderEntries(ctx.os, dir, entries);
  ctx.os.CloseDir(dir);
  for (FolderEntry& entry : entries) {
    names.push_back(std::move(entry.name));
    if (regular != nullptr) regular->push_back(entry.type == DT_REG);
  }
  if (error != 0) return ctx.Fail(path, error, "cannot read the folder '" + path + "'");
  return true;
}

bool CopyToTarget(Context& ctx, const std::string& source, const struct stat& source_stat,
                  const Target& target, bool move) {
  ctx.StartItem(source);
  const mode_t type = source_stat.st_mode & S_IFMT;
  switch (type) {
    case S_IFDIR:
      return CopyFolder(ctx, source, source_stat, target, move);
    case S_IFREG:
      return CopyFile(ctx, source, target, move);
    case S_IFLNK:
      return CopyLink(ctx, source, source_stat, target, move);
    case S_IFIFO:
      return CopyFifo(ctx, source, source_stat, target, move);
    default:
      return ctx.Fail(source, EOPNOTSUPP, CopyWhat(ctx, source, target.path) + " (a device or socket)");
  }
}

bool CopyItem(Context& ctx, const std::string& source, const struct stat& source_stat,
              const std::string& target, bool move) {
  if (!ctx.GoOn()) return false;
  const Target settled = ResolveTarget(ctx, move ? Verb::kMove : Verb::kCopy, source, source_stat, target);
  if (settled.how == Placement::kSkip) return true;
  if (settled.how == Placement::kStop) return false;
  return CopyToTarget(ctx, source, source_stat, settled, move);
}

}  // namespace quillon::platform::fileop
