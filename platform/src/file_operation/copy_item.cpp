#include "copy_item.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "anonymous_files.h"
#include "copy_data.h"
#include "descriptor.h"
#include "folder_entries.h"
#include "moved_sources.h"
#include "paths.h"
#include "remove_tree.h"
#include "temporaries.h"
#include "tree_walk.h"
#include "tree_workers.h"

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

// A moved item keeps its owner and group where this user may give them (root both, anyone a
// group of theirs), as mv does: moved across file systems by root, someone's files must stay
// theirs. Set before the permission bits, since a change of owner clears set-ID bits. `name`
// empty: the descriptor `at` itself.
void KeepOwner(FileSystemCalls& os, int at, const char* name, const struct stat& source) {
  const int flags = name[0] == '\0' ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW;
  if (os.FchownAt(at, name, source.st_uid, source.st_gid, flags) != 0)
    os.FchownAt(at, name, static_cast<uid_t>(-1), source.st_gid, flags);
}

bool SameContentsState(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

std::string CopyWhat(const std::string& source, const std::string& target) {
  return "cannot copy '" + ShortPath(source) + "' to '" + ShortPath(target) + "'";
}

// Renames the finished temporary into place; when the target name was taken meanwhile,
// settles the collision again and retries, without copying anew.
bool Place(Context& ctx, const std::string& source, const struct stat& source_stat, const Spot& temp,
           Target target, bool& placed) {
  const int error = PlaceSettlingCollisions(
      ctx, Verb::kCopy, source, source_stat, target,
      [&](const Target& t) { return RenameInto(ctx, temp, t.at, t.how == Placement::kReplace); });
  placed = error == 0;
  if (placed) return true;
  RemoveTemporary(ctx, temp);
  if (error > 0) return ctx.Fail(target.at.path, error, CopyWhat(source, target.at.path));
  return target.how == Placement::kSkip;
}

// Where a file's copy is being written: an anonymous file (no temporary name), a named
// temporary beside the target, or the target itself inside a folder still being filled
// under a temporary name.
struct Copy {
  Spot temp;            // no folder for an anonymous file
  bool direct = false;  // written under its own name in a folder that has no real name yet
  bool anonymous() const { return !temp.folder && !direct; }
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
          Spot temp = MakeTemporary(ctx, t.at, [&](int dir, const char* name) {
            errno = LinkAnonymousAt(ctx, fd, dir, name);
            return errno == 0 ? 0 : -1;
          });
          // No free temporary name is no reason to settle the collision again.
          if (!temp.folder) return errno == EEXIST ? EIO : errno;
          copy.temp = std::move(temp);
        }
        return copy.anonymous() ? LinkAnonymous(ctx, fd, t.at)
                                : RenameInto(ctx, copy.temp, t.at, t.how == Placement::kReplace);
      });
  placed = error == 0;
  if (placed) return true;
  if (error == EOPNOTSUPP && copy.anonymous()) return !(unnamable = true);
  if (!copy.anonymous()) RemoveTemporary(ctx, copy.temp);
  if (error > 0) return ctx.Fail(target.at.path, error, CopyWhat(source, target.at.path));
  return target.how == Placement::kSkip;
}

// A source of a move whose copy is in place: to be removed later (moved_sources.h), or,
// from a worker, noted in `later` for the request's thread to hand over in order.
bool SourceMoved(Context& ctx, MovedSource* later, const Spot& source, const struct stat& as_copied,
                 const FolderRef& copies) {
  if (later == nullptr) return RemoveSourceLater(ctx, source, as_copied, copies);
  later->source = source;
  later->as_copied = as_copied;
  later->copies = copies;
  later->placed = true;
  return true;
}

// `direct`: the target lies in a folder that has no real name yet.
bool CopyFile(Context& ctx, const Spot& source, Target target, bool move, bool direct, MovedSource* later) {
  Descriptor in(ctx.os, ctx.os.OpenAt(source.dir(), source.name.c_str(),
                                      O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0));
  if (in.get() < 0) return ctx.Fail(source.path, errno, "cannot read '" + ShortPath(source.path) + "'");
  struct stat before;
  if (ctx.os.Fstat(in.get(), &before) != 0)
    return ctx.Fail(source.path, errno, "cannot read '" + ShortPath(source.path) + "'");
  if (!S_ISREG(before.st_mode))  // replaced since it was listed
    return ctx.Fail(source.path, EAGAIN, "'" + ShortPath(source.path) + "' changed while it was copied");

  // Made with its final permission bits where the umask allows, so no fchmod is needed;
  // set-ID and sticky bits are only ever set afterwards.
  const mode_t create_mode = before.st_mode & 0777;
  const Spot& at = target.at;
  Copy copy;
  int out_fd = -1;
  if (target.how == Placement::kNew && direct) {
    out_fd = ctx.os.OpenAt(at.dir(), at.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           create_mode);
    if (out_fd < 0) return ctx.Fail(at.path, errno, CopyWhat(source.path, at.path));
    copy.direct = true;
  } else if (target.how == Placement::kNew && !ctx.refused.anonymous_files) {
    out_fd = OpenAnonymousFile(ctx.os, at.dir(), create_mode);
    if (out_fd < 0 && errno == EOPNOTSUPP) ctx.refused.anonymous_files = true;
    if (out_fd < 0 && !ctx.refused.anonymous_files)
      return ctx.Fail(at.path, errno, CopyWhat(source.path, at.path));
  }
  if (out_fd < 0) {
    out_fd = CreateTemporaryFile(ctx, at, copy.temp, create_mode);
    if (out_fd < 0) return ctx.Fail(at.path, errno, CopyWhat(source.path, at.path));
  }
  Descriptor out(ctx.os, out_fd);
  auto fail = [&](int error) {
    if (copy.direct) {
      RemoveTemporary(ctx, at);
    } else if (!copy.anonymous()) {
      RemoveTemporary(ctx, copy.temp);
    }
    if (error == kFileOperationCancelled) return ctx.Cancel();
    return ctx.Fail(source.path, error, CopyWhat(source.path, at.path));
  };

  std::uint64_t copied = 0;
  if (const int error = CopyData(ctx, in.get(), before, out.get(), at.folder->dev(), copied); error != 0)
    return fail(error);
  if (move) {
    // Only a complete, unchanged copy may stand in for a source that is about to go.
    struct stat after;
    struct stat written;
    if (ctx.os.Fstat(in.get(), &after) != 0 || ctx.os.Fstat(out.get(), &written) != 0) return fail(errno);
    if (!SameContentsState(before, after) || copied != static_cast<std::uint64_t>(after.st_size))
      return fail(EAGAIN);
    if (written.st_size != after.st_size) return fail(EIO);
    KeepOwner(ctx.os, out.get(), "", before);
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
    if (!PlaceCopy(ctx, source.path, before, out.get(), copy, target, placed, unnamable)) {
      if (!unnamable) return false;
      // No way to name anonymous files here (no /proc, no right to link by descriptor):
      // this file and every later one go under temporary names.
      ctx.refused.anonymous_files = true;
      out.Close();
      return CopyFile(ctx, source, target, move, direct, later);
    }
    if (const int error = out.Close(); error != 0) {
      // A write that failed late: the copy cannot be trusted.
      if (placed) ctx.os.UnlinkAt(target.at.dir(), target.at.name.c_str(), 0);
      return ctx.Fail(source.path, error, CopyWhat(source.path, target.at.path));
    }
  } else {
    if (const int error = out.Close(); error != 0) return fail(error);
    if (!PlaceCopy(ctx, source.path, before, -1, copy, target, placed, unnamable)) return false;
  }
  ctx.FinishItems(1, 0);
  if (placed && move) return SourceMoved(ctx, later, source, before, target.at.folder);
  return true;
}

bool CopyLink(Context& ctx, const Spot& source, const struct stat& source_stat, const Target& target,
              bool move, MovedSource* later) {
  std::vector<char> link(static_cast<std::size_t>(source_stat.st_size) + 2);
  ssize_t length;
  for (;;) {
    length = ctx.os.ReadlinkAt(source.dir(), source.name.c_str(), link.data(), link.size());
    if (length < 0)
      return ctx.Fail(source.path, errno, "cannot read the link '" + ShortPath(source.path) + "'");
    if (static_cast<std::size_t>(length) < link.size()) break;
    link.resize(link.size() * 2);
  }
  link[static_cast<std::size_t>(length)] = '\0';
  const Spot temp = MakeTemporary(
      ctx, target.at, [&](int dir, const char* name) { return ctx.os.SymlinkAt(link.data(), dir, name); });
  if (!temp.folder) return ctx.Fail(target.at.path, errno, CopyWhat(source.path, target.at.path));
  if (move) KeepOwner(ctx.os, temp.dir(), temp.name.c_str(), source_stat);
  const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
  // Not every file system keeps a link's times.
  ctx.os.UtimensAt(temp.dir(), temp.name.c_str(), times, AT_SYMLINK_NOFOLLOW);
  bool placed = false;
  if (!Place(ctx, source.path, source_stat, temp, target, placed)) return false;
  ctx.FinishItems(1, 0);
  if (placed && move) return SourceMoved(ctx, later, source, source_stat, target.at.folder);
  return true;
}

bool CopyFifo(Context& ctx, const Spot& source, const struct stat& source_stat, const Target& target,
              bool move, MovedSource* later) {
  const Spot temp = MakeTemporary(
      ctx, target.at, [&](int dir, const char* name) { return ctx.os.MkfifoAt(dir, name, 0600); });
  if (!temp.folder) return ctx.Fail(target.at.path, errno, CopyWhat(source.path, target.at.path));
  // Its mode and times are set through a descriptor: the name could be swapped for a link.
  Descriptor fifo(ctx.os, ctx.os.OpenAt(temp.dir(), temp.name.c_str(),
                                        O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0));
  struct stat copy;
  if (fifo.get() >= 0 && ctx.os.Fstat(fifo.get(), &copy) == 0 && S_ISFIFO(copy.st_mode)) {
    if (move) {
      KeepOwner(ctx.os, fifo.get(), "", source_stat);
      ctx.os.Fstat(fifo.get(), &copy);
    }
    ctx.os.Fchmod(fifo.get(), KeptMode(source_stat, copy));
    const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
    ctx.os.Futimens(fifo.get(), times);
  }
  fifo.Close();
  bool placed = false;
  if (!Place(ctx, source.path, source_stat, temp, target, placed)) return false;
  ctx.FinishItems(1, 0);
  if (placed && move) return SourceMoved(ctx, later, source, source_stat, target.at.folder);
  return true;
}

// `later`: from a worker, where a move notes its moved source.
bool CopyNonFolder(Context& ctx, const Spot& source, const struct stat& source_stat, const Target& target,
                   bool move, bool direct, MovedSource* later = nullptr) {
  switch (source_stat.st_mode & S_IFMT) {
    case S_IFREG:
      return CopyFile(ctx, source, target, move, direct, later);
    case S_IFLNK:
      return CopyLink(ctx, source, source_stat, target, move, later);
    case S_IFIFO:
      return CopyFifo(ctx, source, source_stat, target, move, later);
    default:
      return ctx.Fail(source.path, EOPNOTSUPP,
                      CopyWhat(source.path, target.at.path) + " (a device or socket)");
  }
}

bool CopyJob(Context& ctx, const FileJob& job) {
  const bool ok = CopyNonFolder(ctx, job.source, job.source_stat, job.target, job.moved != nullptr,
                                job.direct, job.moved.get());
  if (job.moved) job.moved->done.store(true, std::memory_order_release);
  return ok;
}

// The permissions and times a new folder gets once its contents are in.
// Only system calls: it may run on a worker.
void FinishFolder(FileSystemCalls& os, const HeldFolder& made, const struct stat& source_stat, bool move) {
  if (move) KeepOwner(os, made.fd(), "", source_stat);
  struct stat copy;
  if (os.Fstat(made.fd(), &copy) == 0) os.Fchmod(made.fd(), KeptMode(source_stat, copy));
  const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
  os.Futimens(made.fd(), times);
}

// Makes the folder `name` in `parent` (private, so that a read-only source folder can still
// be filled; it gets its own permissions once its contents are in) and opens it. Null with
// errno on failure; EEXIST when the name is taken.
FolderRef MakeFolder(Context& ctx, const FolderRef& parent, const char* name) {
  if (ctx.os.MkdirAt(parent->fd(), name, 0700) != 0) return nullptr;
  FolderRef made = OpenChildFolder(ctx, parent->fd(), name, nullptr);
  // Ours and just made: a folder of someone else's in its place (the parent is writable to
  // others) is not filled.
  struct stat st;
  if (made && (ctx.os.Fstat(made->fd(), &st) != 0 || st.st_uid != ::geteuid())) {
    errno = kFolderChanged;
    return nullptr;
  }
  return made;
}

// The copy of one folder's tree, as the walk meets it. Every target folder is open next to
// its source folder; a new folder is made private and gets its permissions and times once
// its contents are in. A new folder of a copy that does not lie in another new one is made
// under a hidden temporary name and renamed into place at the end, so that the files in
// it can be written under their own names directly (no half-written file ever has a real
// name, and each costs fewer calls); one that cannot be completed is removed. A move keeps
// the slower way: its folders are made under their real names, and its sources go in
// batches, each once its copies are known to be in place.
//
// A copy hands its files to workers (tree_workers.h), which copy them while the walk goes on;
// a folder's permissions and times wait for its files, and a staged folder's rename into
// place, and the end of the walk, wait until all of them are copied.
class TreeCopier final : public TreeVisitor {
 public:
  TreeCopier(Context& ctx, bool move) : ctx_(ctx), move_(move), targets_(ctx) {
    if (ctx.threads != 1) workers_ = std::make_unique<TreeWorkers>(ctx, CopyJob);
  }

  // Prepares the target of the root folder; false (recorded) when it cannot be made.
  bool Begin(const Spot& source, const struct stat& source_stat, const Target& target) {
    root_parent_ = target.at.folder;
    root_source_ = source.path;
    root_target_path_ = target.at.path;
    return Prepare(source.path, source_stat, target, false);
  }
  const Target& settled() const { return pending_.target; }
  // Whether the walk met the copy's own target inside the source (a bind mount of a folder
  // inside it is not seen from the target's side).
  bool into_itself() const { return into_itself_; }
  const FolderRef& root_parent() const { return root_parent_; }

  bool Entered(const FolderRef& folder, const std::string& path, const struct stat&) override {
    if (targets_.empty()) root_target_ = pending_.folder;
    targets_.Push(pending_.folder);
    target_path_ = std::move(pending_.target.at.path);
    pending_.level.path_size = target_path_.size();
    pending_.level.name = std::move(pending_.target.at.name);
    levels_.push_back(std::move(pending_.level));
    pending_ = {};
    // A source folder that is one of the copy's own: the target lies inside the source,
    // reached through a bind mount or a link outside the tree.
    if (folder->dev() == root_target_->dev() && folder->ino() == root_target_->ino()) {
      into_itself_ = true;
      return ctx_.Fail(path, EINVAL,
                       std::string("cannot ") + (move_ ? "move" : "copy") + " the folder '" +
                           ShortPath(root_source_) + "' into itself ('" + ShortPath(root_target_path_) +
                           "')");
    }
    return true;
  }

  bool Entry(const WalkEntry& entry, bool& descend) override {
    if (!ctx_.GoOn() || !HandNotes(false)) return false;
    const Level& level = levels_.back();
    const Spot source{entry.folder, entry.name, entry.path};
    const Spot at = SpotIn(targets_.Top(), target_path_, entry.name);
    struct stat source_stat {};
    if (entry.stat != nullptr) {
      source_stat = *entry.stat;
    } else if (level.created && entry.type == DT_REG) {
      // A regular file going to a free name needs no lstat: the copy reads its state from
      // the open file, and nothing needs it to settle a collision.
      source_stat.st_mode = S_IFREG;
    } else if (!LStatAt(ctx_, source, source_stat)) {
      return ctx_.Fail(entry.path, errno, "cannot read '" + ShortPath(entry.path) + "'");
    }
    ctx_.StartItem(entry.path);
    // Nothing can be in the way inside a folder just made; should something appear
    // meanwhile, the exclusive placement finds it and settles it then.
    Target target = level.created
                        ? Target{Placement::kNew, at}
                        : ResolveTarget(ctx_, move_ ? Verb::kMove : Verb::kCopy, entry.path, source_stat, at);
    if (target.how == Placement::kSkip) return true;
    if (target.how == Placement::kStop) return false;
    if (!S_ISDIR(source_stat.st_mode)) {
      // Only a folder made by this copy: in one that existed, each name is settled against
      // the files copied before it (a free "name (2)" must not be taken by two), so its
      // files are copied here, in turn.
      if (workers_ && level.created) {
        std::shared_ptr<MovedSource> moved;
        if (move_) notes_.push_back({moved = std::make_shared<MovedSource>(), {}});
        return workers_->Add(
            {source, source_stat, std::move(target), level.unnamed, level.files, std::move(moved)});
      }
      return CopyNonFolder(ctx_, source, source_stat, target, move_, level.unnamed);
    }
    if (!Prepare(entry.path, source_stat, target, level.unnamed)) return false;
    if (pending_.folder) descend = true;
    return true;
  }

  bool Left(const FolderRef&, const FolderRef& source_parent, const std::string& name,
            const std::string& path, bool complete) override {
    Level level = std::move(levels_.back());
    levels_.pop_back();
    const std::string target_path = target_path_;
    if (!levels_.empty()) target_path_.resize(levels_.back().path_size);
    FolderRef made;
    const bool parent_ok = targets_.Pop(made);
    if (!parent_ok && complete) {
      ctx_.Fail(target_path, errno, "'" + ShortPath(target_path) + "' changed while it was filled");
      complete = false;
    }
    // A folder on the target's file system, for the flush of a move's copies.
    const FolderRef copies = made;
    // What comes next needs the folder's files in: all of them before its rename into place
    // and at the end, only its own before its permissions and times.
    if (workers_ && (level.staged || levels_.empty() || !complete)) {
      if (!workers_->Drain()) complete = false;
      // Also after a stop: what was moved completely leaves its source.
      if (!HandNotes(true)) complete = false;
    }
    if (level.files) {
      if (!workers_->Finish(level.files,
                            [&os = ctx_.os, made, source_stat = level.source_stat, move = move_] {
                              if (made) FinishFolder(os, *made, source_stat, move);
                            }))
        complete = false;
    } else if (level.created && made) {
      FinishFolder(ctx_.os, *made, level.source_stat, move_);
    }
    if (level.staged) {
      // A new folder takes its name only once all of its contents are in.
      if (!complete) {
        RemoveTemporaryTree(ctx_, level.staged->at);
        return false;
      }
      if (!Publish(Spot{source_parent, name, path}, level, target_path)) return false;
    } else if (!complete) {
      // A folder a move made under its real name goes again if nothing got into it.
      if (level.created && parent_ok) {
        const int saved = errno;
        ctx_.os.UnlinkAt((targets_.empty() ? root_parent_ : targets_.Top())->fd(), level.name.c_str(),
                         AT_REMOVEDIR);
        errno = saved;
      }
      return false;
    }
    ctx_.FinishItems(1, 0);
    // A folder goes once the sources in it are gone, which waits for their copies to be on disk.
    if (move_ && source_parent) {
      if (notes_.empty())
        return RemoveSourceLater(ctx_, Spot{source_parent, name, path}, level.source_stat, copies, true);
      // After the files in it that workers still copy.
      notes_.push_back({nullptr, [this, folder = Spot{source_parent, name, path}, st = level.source_stat,
                                  copies] { return RemoveSourceLater(ctx_, folder, st, copies, true); }});
      return HandNotes(false);
    }
    return true;
  }

  bool Failed(const std::string& path, int error, bool reading) override {
    DropPending();
    if (error == kFolderChanged)
      return ctx_.Fail(path, error, "'" + ShortPath(path) + "' changed while it was copied");
    return ctx_.Fail(path, error,
                     (reading ? "cannot read the folder '" : "cannot read '") + ShortPath(path) + "'");
  }

 private:
  // What a move hands to RemoveSourceLater in the walk's order: a file's source once its
  // worker is done with it, or a folder's.
  struct Note {
    std::shared_ptr<MovedSource> file;
    std::function<bool()> folder;
  };
  // Hands over the notes at the front that are ready (`all`: every one, the workers being
  // done); false when a removal of sources failed.
  bool HandNotes(bool all) {
    while (!notes_.empty()) {
      Note& note = notes_.front();
      if (note.file) {
        if (!all && !note.file->done.load(std::memory_order_acquire)) return true;
        const MovedSource& moved = *note.file;
        if (moved.placed && !RemoveSourceLater(ctx_, moved.source, moved.as_copied, moved.copies))
          return false;
      } else if (!note.folder()) {
        return false;
      }
      notes_.pop_front();
    }
    return true;
  }

  // A new folder made under a hidden temporary name.
  struct Staged {
    Spot at;        // its temporary name
    Target target;  // where it goes
    dev_t dev = 0;  // the identity of the folder made
    ino_t ino = 0;
  };
  // One target folder of the walk, beside its source folder.
  struct Level {
    std::size_t path_size = 0;  // of target_path_ at this folder
    std::string name;           // of the target folder in its parent
    struct stat source_stat {};
    bool created = false;  // made by this copy: nothing can be in its way
    bool unnamed = false;  // it or a folder above it has no real name yet
    std::unique_ptr<Staged> staged;
    std::shared_ptr<FolderFiles> files;  // copied by workers: only in a folder this copy made
  };
  struct Pending {
    FolderRef folder;
    Level level;
    Target target;
  };

  // Readies the target folder for a source folder: made (under a temporary name when
  // staged) or, to merge into, opened. Sets pending_.folder, or leaves it null when the item
  // is settled otherwise (skipped, or taken meanwhile and settled again); false on a failure.
  bool Prepare(const std::string& source_path, const struct stat& source_stat, Target target, bool unnamed) {
    pending_ = {};
    Level& level = pending_.level;
    level.source_stat = source_stat;
    const bool created = target.how == Placement::kNew;
    const bool staged = created && !move_ && !unnamed;
    for (;;) {
      if (target.how == Placement::kMerge) {
        pending_.folder = OpenChildFolder(ctx_, target.at.dir(), target.at.name.c_str(), nullptr);
        if (!pending_.folder) return ctx_.Fail(target.at.path, errno, CopyWhat(source_path, target.at.path));
        // A killed copy into this folder may have left its temporaries here.
        RemoveLeftovers(ctx_, pending_.folder, target.at.path);
        break;
      }
      if (staged) {
        FolderRef made;
        auto staging = std::make_unique<Staged>();
        staging->at = MakeTemporary(ctx_, target.at, [&](int, const char* name) {
          made = MakeFolder(ctx_, target.at.folder, name);
          return made ? 0 : -1;
        });
        if (!staging->at.folder)
          return ctx_.Fail(target.at.path, errno, CopyWhat(source_path, target.at.path));
        staging->dev = made->dev();
        staging->ino = made->ino();
        level.staged = std::move(staging);
        pending_.folder = std::move(made);
        break;
      }
      pending_.folder = MakeFolder(ctx_, target.at.folder, target.at.name.c_str());
      if (pending_.folder) break;
      if (errno != EEXIST) return ctx_.Fail(target.at.path, errno, CopyWhat(source_path, target.at.path));
      // Taken meanwhile.
      target = ResolveTarget(ctx_, move_ ? Verb::kMove : Verb::kCopy, source_path, source_stat, target.at);
      if (target.how == Placement::kSkip) return true;
      if (target.how == Placement::kStop) return false;
      if (target.how == Placement::kReplace)
        return ctx_.Fail(target.at.path, EEXIST, CopyWhat(source_path, target.at.path));
    }
    level.created = target.how == Placement::kNew;
    if (level.created && workers_) level.files = std::make_shared<FolderFiles>();
    if (level.staged) level.staged->target = target;
    level.unnamed = unnamed || level.staged;
    pending_.target = target;
    return true;
  }

  // Removes a target folder made for a source folder that could not be entered.
  void DropPending() {
    if (!pending_.folder) return;
    pending_.folder.reset();
    const Level& level = pending_.level;
    if (level.staged) {
      RemoveTemporaryTree(ctx_, level.staged->at);
    } else if (level.created) {
      const int saved = errno;
      ctx_.os.UnlinkAt(pending_.target.at.dir(), pending_.target.at.name.c_str(), AT_REMOVEDIR);
      errno = saved;
    }
    pending_ = {};
  }

  // Renames a staged folder into place. Should its name have been taken meanwhile, settles
  // the collision again: another free name is tried, a folder that appeared gets the
  // source's contents merged into it anew.
  bool Publish(const Spot& source, const Level& level, const std::string& path) {
    const Staged& staged = *level.staged;
    // Only the folder that was made and filled takes the name: one swapped in for it under
    // its hidden name (a link, another folder) is left where it is.
    struct stat now;
    if (!LStatAt(ctx_, staged.at, now) || now.st_dev != staged.dev || now.st_ino != staged.ino)
      return ctx_.Fail(path, kFolderChanged, "'" + ShortPath(path) + "' changed while it was filled");
    Target target = staged.target;
    const int error =
        PlaceSettlingCollisions(ctx_, Verb::kCopy, source.path, level.source_stat, target,
                                [&](const Target& t) { return RenameInto(ctx_, staged.at, t.at, false); });
    if (error == 0) return true;
    RemoveTemporaryTree(ctx_, staged.at);
    if (error > 0) return ctx_.Fail(target.at.path, error, CopyWhat(source.path, target.at.path));
    if (target.how == Placement::kMerge && source.folder)
      return CopyToTarget(ctx_, source, level.source_stat, target, false);
    return target.how == Placement::kSkip;
  }

  Context& ctx_;
  const bool move_;
  std::unique_ptr<TreeWorkers> workers_;  // none on one thread
  std::deque<Note> notes_;
  FolderChain targets_;
  std::vector<Level> levels_;
  std::string target_path_;  // of the deepest target folder, under its final name
  Pending pending_;
  bool into_itself_ = false;
  std::string root_source_;
  std::string root_target_path_;
  FolderRef root_parent_;  // the folder that holds the root's target
  FolderRef root_target_;
};

bool CopyFolder(Context& ctx, const Spot& source, const struct stat& source_stat, const Target& target,
                bool move) {
  const std::size_t batched = ctx.batch.sources.size();
  const std::uint64_t flushes = ctx.batch.flushes;
  TreeCopier copier(ctx, move);
  if (!copier.Begin(source, source_stat, target)) return false;
  const Target settled = copier.settled();
  if (settled.how == Placement::kSkip) return true;
  if (WalkTree(ctx, source, source_stat, copier)) return true;
  if (copier.into_itself() && move) {
    // Its sources not yet removed stay; while none was removed, the copies go too.
    if (ctx.batch.flushes == flushes) {
      ctx.batch.sources.resize(batched);
      if (settled.how == Placement::kNew) RemoveTemporaryTree(ctx, settled.at);
    } else {
      ctx.batch.sources.clear();
    }
  }
  return false;
}

}  // namespace

bool ListFolder(Context& ctx, const FolderRef& folder, const std::string& path,
                std::vector<std::string>& names) {
  DIR* dir = OpenFolder(ctx.os, folder->fd(), ".");
  if (dir == nullptr) return ctx.Fail(path, errno, "cannot read the folder '" + ShortPath(path) + "'");
  std::vector<FolderEntry> entries;
  const int error = ReadFolderEntries(ctx.os, dir, entries);
  ctx.os.CloseDir(dir);
  for (FolderEntry& entry : entries) names.push_back(std::move(entry.name));
  if (error != 0) return ctx.Fail(path, error, "cannot read the folder '" + ShortPath(path) + "'");
  return true;
}

bool CopyToTarget(Context& ctx, const Spot& source, const struct stat& source_stat, const Target& target,
                  bool move) {
  ctx.StartItem(source.path);
  if (S_ISDIR(source_stat.st_mode)) return CopyFolder(ctx, source, source_stat, target, move);
  return CopyNonFolder(ctx, source, source_stat, target, move, false);
}

bool CopyItem(Context& ctx, const Spot& source, const struct stat& source_stat, const Spot& target,
              bool move) {
  if (!ctx.GoOn()) return false;
  const Target settled =
      ResolveTarget(ctx, move ? Verb::kMove : Verb::kCopy, source.path, source_stat, target);
  if (settled.how == Placement::kSkip) return true;
  if (settled.how == Placement::kStop) return false;
  return CopyToTarget(ctx, source, source_stat, settled, move);
}

}  // namespace quillon::platform::fileop
