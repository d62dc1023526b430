#include "remove_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "temporary_names.h"
#include "tree_walk.h"
#include "tree_workers.h"

namespace quillon::platform::fileop {

namespace {

std::string DeleteWhat(const std::string& path) {
  return "cannot delete '" + ShortPath(path) + "'";
}

// Removes one file of a tree; with a watcher, a failure is its item's and the removal goes
// on, and a file that is a `whole` item is then gone.
bool RemoveJob(Context& ctx, RemovalWatcher* watcher, const FileJob& job, bool whole) {
  if (ctx.os.UnlinkAt(job.source.dir(), job.source.name.c_str(), 0) != 0) {
    if (!watcher) return ctx.Fail(job.source.path, errno, DeleteWhat(job.source.path));
    watcher->Failed(job.item, job.source.path, errno, DeleteWhat(job.source.path));
    return true;
  }
  ctx.FinishItems(1, 0);
  if (watcher && whole) watcher->Gone(job.item);
  return true;
}

}  // namespace

// Removes what the walk meets: files as they come, folders once they are empty. A removal
// for good (not a quiet one) hands its files to workers (tree_workers.h), and each folder
// goes once its files and the folders in it are gone. With a watcher it removes several
// items and goes on past failures, which are each item's.
class Remover final : public TreeVisitor {
 public:
  Remover(Context& ctx, bool quiet, RemovalWatcher* watcher = nullptr)
      : ctx_(ctx), quiet_(quiet), watcher_(watcher) {
    if (watcher) loose_files_ = std::make_shared<FolderFiles>();
    if (!quiet && ctx.threads != 1)
      workers_ = std::make_unique<TreeWorkers>(
          ctx, [watcher, loose = loose_files_.get()](Context& c, const FileJob& job) {
            return RemoveJob(c, watcher, job, job.folder.get() == loose);
          });
  }

  // With a watcher: removes item `index`, a file now or on a worker, or a folder's tree.
  void RemoveItem(std::size_t index, const Spot& item, const struct stat& item_stat) {
    item_ = index;
    if (S_ISDIR(item_stat.st_mode)) {
      WalkTree(ctx_, item, item_stat, *this);
      return;
    }
    ctx_.StartItem(item.path);
    FileJob job{item, item_stat, {}, false, loose_files_, nullptr, index};
    if (workers_) {
      workers_->Add(std::move(job));
    } else {
      RemoveJob(ctx_, watcher_, job, true);
    }
  }
  // With a watcher, once: waits until every item is removed or has failed.
  void Wait() {
    if (!workers_) return;
    workers_->Finish(loose_files_, [] {});
    workers_->Drain();
  }

  bool Entry(const WalkEntry& entry, bool& descend) override {
    if (!quiet_ && !ctx_.GoOn()) return false;
    if (entry.type == DT_DIR) {
      descend = true;
      return true;
    }
    if (!quiet_) ctx_.StartItem(entry.path);
    if (workers_)
      return workers_->Add(
          {Spot{entry.folder, entry.name, entry.path}, {}, {}, false, folders_.back(), nullptr, item_});
    if (ctx_.os.UnlinkAt(entry.folder->fd(), entry.name.c_str(), 0) == 0) {
      if (!quiet_) ctx_.FinishItems(1, 0);
      return true;
    }
    return Fail(entry.path, errno, DeleteWhat(entry.path));
  }

  bool Entered(const FolderRef& folder, const std::string&, const struct stat& st) override {
    // A temporary folder of ours may already have a read-only copy's permissions; so may a
    // folder of ours in a trash being emptied (a read-only tree trashed), which goes whole, as
    // the desktop's file managers empty it. Changed through its descriptor, never a name.
    if (quiet_) {
      ctx_.os.Fchmod(folder->fd(), 0700);
    } else if (watcher_ && st.st_uid == ::geteuid() && (st.st_mode & 0300) != 0300) {
      ctx_.os.Fchmod(folder->fd(), (st.st_mode & 07777) | 0700);
    }
    ++depth_;
    if (workers_)
      folders_.push_back(std::make_shared<FolderFiles>(folders_.empty() ? nullptr : folders_.back()));
    return true;
  }

  bool Left(const FolderRef&, const FolderRef& parent, const std::string& name, const std::string& path,
            bool complete) override {
    --depth_;
    if (workers_) return LeftWithWorkers(parent, name, path, complete);
    if (!complete || !parent) return true;
    if (!quiet_) ctx_.StartItem(path);
    if (ctx_.os.UnlinkAt(parent->fd(), name.c_str(), AT_REMOVEDIR) != 0)
      return Fail(path, errno, DeleteWhat(path));
    if (!quiet_) ctx_.FinishItems(1, 0);
    if (watcher_ && depth_ == 0) watcher_->Gone(item_);
    return true;
  }

  bool Failed(const std::string& path, int error, bool reading) override {
    return Fail(path, error,
                reading                   ? "cannot read the folder '" + ShortPath(path) + "'"
                : error == kFolderChanged ? "'" + ShortPath(path) + "' changed while it was deleted"
                                          : DeleteWhat(path));
  }

 private:
  // The folder goes once what is in it is gone, here or on the worker that removes the last
  // of it; after a stop it stays. The end of the walk waits for all of it (with a watcher,
  // the end of every item's: Wait).
  bool LeftWithWorkers(const FolderRef& parent, const std::string& name, const std::string& path,
                       bool complete) {
    std::shared_ptr<FolderFiles> files = std::move(folders_.back());
    folders_.pop_back();
    if (!complete && !watcher_) workers_->Drain();
    const bool last = folders_.empty();
    bool ok = workers_->Finish(
        files, [&ctx = ctx_, watcher = watcher_, item = item_, last, parent, name, path, complete] {
          if (!complete || !parent || ctx.stopped()) return;
          if (ctx.os.UnlinkAt(parent->fd(), name.c_str(), AT_REMOVEDIR) != 0) {
            if (watcher) {
              watcher->Failed(item, path, errno, DeleteWhat(path));
            } else {
              ctx.Fail(path, errno, DeleteWhat(path));
            }
            return;
          }
          ctx.FinishItems(1, 0);
          if (watcher && last) watcher->Gone(item);
        });
    if (last && !watcher_) ok = workers_->Drain() && ok;
    return ok || !complete;
  }

  bool Fail(const std::string& path, int error, const std::string& what) {
    if (watcher_) {
      watcher_->Failed(item_, path, error, what);
      return true;
    }
    // A quiet removal goes on with what it can remove, and records nothing.
    return quiet_ ? true : ctx_.Fail(path, error, what);
  }

  Context& ctx_;
  bool quiet_;
  RemovalWatcher* watcher_;
  std::size_t item_ = 0;   // with a watcher: the item being walked
  std::size_t depth_ = 0;  // of the folder the walk is in; 1 in the item itself
  std::unique_ptr<TreeWorkers> workers_;
  std::vector<std::shared_ptr<FolderFiles>> folders_;  // of the folders the walk is in
  std::shared_ptr<FolderFiles> loose_files_;  // with a watcher: what the items that are files wait for
};

bool RemoveTree(Context& ctx, const Spot& item, const struct stat& item_stat) {
  if (!S_ISDIR(item_stat.st_mode)) {
    if (!ctx.GoOn()) return false;
    ctx.StartItem(item.path);
    if (ctx.os.UnlinkAt(item.dir(), item.name.c_str(), 0) != 0)
      return ctx.Fail(item.path, errno, DeleteWhat(item.path));
    ctx.FinishItems(1, 0);
    return true;
  }
  if (!ctx.GoOn()) return false;
  Remover remover(ctx, false);
  // A folder may fail to go after the walk is done with it.
  return WalkTree(ctx, item, item_stat, remover) && !ctx.stopped();
}

void RemoveTemporaryTree(Context& ctx, const Spot& temp) {
  const int saved = errno;
  struct stat st;
  if (LStatAt(ctx, temp, st) && S_ISDIR(st.st_mode)) {
    Remover remover(ctx, true);
    WalkTree(ctx, temp, st, remover);
  }
  errno = saved;
}

ItemsRemoval::ItemsRemoval(Context& ctx, RemovalWatcher& watcher)
    : remover_(std::make_unique<Remover>(ctx, false, &watcher)) {}

ItemsRemoval::~ItemsRemoval() = default;

void ItemsRemoval::Remove(std::size_t index, const Spot& item, const struct stat& item_stat) {
  remover_->RemoveItem(index, item, item_stat);
}

void ItemsRemoval::Wait() {
  remover_->Wait();
}

void RemoveLeftovers(Context& ctx, const FolderRef& folder, const std::string& path) {
  if (!ctx.cleaned_folders.insert({folder->dev(), folder->ino()}).second) return;
  const int saved = errno;
  ForEachLeftover(ctx.os, folder->fd(), [&](const std::string& name, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) {
      RemoveTemporaryTree(ctx, SpotIn(folder, path, name));
    } else {
      ctx.os.UnlinkAt(folder->fd(), name.c_str(), 0);
    }
  });
  errno = saved;
}

}  // namespace quillon::platform::fileop
