// The files of a tree copied or removed on a pool of threads while the walk goes on. The
// walk (on the coordinating thread) makes the folders in order and settles every name
// first; each worker then copies or removes whole files, relative to the descriptors of
// their folders, and hands its progress and any question back (context.h). What must wait
// for a folder's files (a copy's permissions and times, a removal of the folder itself)
// is done once they are done, and the end of the walk waits for all of them. A small tree
// never starts a thread: its files are done here, in order, as the walk meets them.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "collision.h"
#include "context.h"
#include "moved_sources.h"
#include "open_folder.h"

namespace quillon::platform::fileop {

// What one folder waits for before it is finished (a copy's permissions and times set, a
// removed folder's own removal): its files, and the folders inside it that wait for it
// (`parent`), counted down as they are done.
class FolderFiles {
 public:
  explicit FolderFiles(std::shared_ptr<FolderFiles> parent = nullptr);
  FolderFiles(const FolderFiles&) = delete;
  FolderFiles& operator=(const FolderFiles&) = delete;

 private:
  friend class TreeWorkers;
  std::atomic<std::size_t> left_{1};  // files and folders not yet done, and one for the walk in it
  std::function<void()> finish_;
  std::shared_ptr<FolderFiles> parent_;  // finished only after this one
};

// One non-folder to copy to its settled target (kNew or kReplace), or to remove.
struct FileJob {
  Spot source;
  struct stat source_stat {};
  Target target;
  bool direct = false;                  // the target lies in a folder that has no real name yet
  std::shared_ptr<FolderFiles> folder;  // counted down once it is done
  std::shared_ptr<MovedSource> moved;   // a move's: where its source is noted once copied
  std::size_t item = 0;                 // which of several items removed together it belongs to
};

class TreeWorkers {
 public:
  // Does one job; false when it failed or the operation is to stop (recorded).
  using DoOne = std::function<bool(Context& ctx, const FileJob& job)>;

  TreeWorkers(Context& ctx, DoOne work);
  // Stops the workers (after Drain, they have nothing left) and waits for them.
  ~TreeWorkers();
  TreeWorkers(const TreeWorkers&) = delete;
  TreeWorkers& operator=(const TreeWorkers&) = delete;

  // Does `job` soon. False when the operation is to stop.
  bool Add(FileJob job);
  // The walk is done with the folder of `files`: runs `finish` once all it waits for is
  // done, here or on the worker that does the last of it (so `finish` must only make system
  // calls and thread-safe records). It runs after a stop too, and must then leave things
  // as one thread's stop would. False when the operation is to stop.
  bool Finish(const std::shared_ptr<FolderFiles>& files, std::function<void()> finish);
  // Waits until every file added so far is done (or, after a stop, given up), and the
  // folders that waited for them finished. False when the operation is to stop.
  bool Drain();

 private:
  void Start();
  void Hand(std::vector<FileJob>& jobs);
  void Work();
  void RunJob(const FileJob& job);
  // Whether a worker is at a chunk of `folder`; under lock_.
  bool Busy(const FolderFiles* folder) const;
  // One thing `files` waits for done (or given up); the last runs the folder's finish, and
  // so on up the folders that wait for it.
  void CountDown(FolderFiles& files);
  // Waits until the files handed over and the folders waiting for them are fewer.
  void WaitForRoom();

  Context& ctx_;
  const DoOne work_one_;
  std::vector<FileJob> held_;  // added, not yet handed to the workers, all of one folder
  const FolderFiles* last_folder_ = nullptr;
  std::size_t done_here_ = 0;  // files done on this thread before any was handed over
  bool start_tried_ = false;
  bool started_ = false;
  unsigned workers_ = 0;
  std::thread runner_;  // runs the workers, so that this thread stays free for the UI

  std::mutex lock_;  // guards queue_, busy_ and closed_
  std::condition_variable work_;
  std::deque<std::vector<FileJob>> queue_;
  std::vector<const FolderFiles*> busy_;  // the folders whose chunks workers are at, one per worker
  bool closed_ = false;
  std::atomic<bool> abandoned_{false};       // the copy ended early: queued files are not wanted
  std::atomic<std::size_t> outstanding_{0};  // handed over and not yet copied
  // Folders the walk has left whose files are still being copied: each holds descriptors.
  std::atomic<std::size_t> unfinished_{0};
  bool ended_ = false;  // every worker has returned; under the hand-over lock (NotifyCoordinator)
};

}  // namespace quillon::platform::fileop
