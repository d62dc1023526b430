// The files of a tree copy, copied on a pool of threads while the walk goes on. The walk
// (on the coordinating thread) makes the folders in order and settles every name first;
// each worker then copies whole files, relative to the descriptors of their source and
// target folders, and hands its progress and any question back (context.h). What must
// wait for a folder's files (its permissions and times, its rename into place) is done
// once they are copied. A small tree never starts a thread: its files are copied here,
// in order, when the walk is done with them.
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
#include "open_folder.h"

namespace quillon::platform::fileop {

// The files of one target folder: what the folder waits for before it is finished (its
// permissions and times set), counted down as they are copied.
class FolderFiles {
 public:
  FolderFiles() = default;
  FolderFiles(const FolderFiles&) = delete;
  FolderFiles& operator=(const FolderFiles&) = delete;

 private:
  friend class CopyWorkers;
  std::atomic<std::size_t> left_{1};  // files not yet copied, and one for the walk in the folder
  std::function<void()> finish_;
};

// One non-folder to copy to its settled target (kNew or kReplace).
struct FileJob {
  Spot source;
  struct stat source_stat {};
  Target target;
  bool direct = false;                  // the target lies in a folder that has no real name yet
  std::shared_ptr<FolderFiles> folder;  // of the target, counted down once it is copied
};

class CopyWorkers {
 public:
  // Copies one job; false when it failed or the operation is to stop (recorded).
  using CopyOne = bool (*)(Context& ctx, const FileJob& job);

  CopyWorkers(Context& ctx, CopyOne copy);
  // Stops the workers (after Drain, they have nothing left) and waits for them.
  ~CopyWorkers();
  CopyWorkers(const CopyWorkers&) = delete;
  CopyWorkers& operator=(const CopyWorkers&) = delete;

  // Copies `job` soon. False when the operation is to stop.
  bool Add(FileJob job);
  // The walk is done with the folder of `files`: runs `finish` once its files are copied,
  // here or on the worker that copies the last of them (so it must only make system calls).
  // It runs after a stop too: what it finishes is then cleaned up as it would be anyway.
  void Finish(const std::shared_ptr<FolderFiles>& files, std::function<void()> finish);
  // Waits until every file added so far is copied (or, after a stop, given up), and the
  // folders they are in finished. False when the operation is to stop.
  bool Drain();

 private:
  void Start();
  void Hand(std::vector<FileJob>& jobs);
  void Work();
  void RunJob(const FileJob& job);
  // One file of `files` done (or given up); the last runs the folder's finish.
  void CountDown(FolderFiles& files);

  Context& ctx_;
  const CopyOne copy_;
  std::vector<FileJob> held_;     // added, not yet handed to the workers
  std::size_t held_folders_ = 0;  // the source folders of held_, counted as they change
  const HeldFolder* last_folder_ = nullptr;
  bool start_tried_ = false;
  bool started_ = false;
  unsigned workers_ = 0;
  std::thread runner_;  // runs the workers, so that this thread stays free for the UI

  std::mutex lock_;  // guards queue_ and closed_
  std::condition_variable work_;
  std::deque<std::vector<FileJob>> queue_;
  bool closed_ = false;
  std::atomic<bool> abandoned_{false};       // the copy ended early: queued files are not wanted
  std::atomic<std::size_t> outstanding_{0};  // handed over and not yet copied
  // Folders the walk has left whose files are still being copied: each holds descriptors.
  std::atomic<std::size_t> unfinished_{0};
  bool ended_ = false;  // every worker has returned; under the hand-over lock (NotifyCoordinator)
};

}  // namespace quillon::platform::fileop
