// The state of one running request, shared by every step of the engine: the system's
// calls, the UI, the flags, the progress counters, the remembered "for all" answer, the
// first failure, and two groups of their own: what the kernel refused, and the batch of
// moved sources.
//
// Every step returns bool: true to go on (the item was done or skipped), false to stop
// the whole operation (a failure or a cancel, recorded here).
//
// The request runs on one thread, the coordinating one, which alone talks to the UI. Files
// of a tree may be copied on worker threads (tree_workers.h) meanwhile: on a worker, a
// failure is recorded under a lock and stops every thread, progress is added up for the
// coordinating thread to show, a check for a cancel only asks whether the operation is to
// stop, and a question (a collision) is handed to the coordinating thread, which asks it
// and hands the answer back.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "open_folder.h"
#include "quillon/platform/file_operation_ui.h"
#include "quillon/platform/file_system_calls.h"
#include "quillon/platform/posix_file_operation_engine.h"
#include "quillon/platform/shell_file_operation.h"
#include "temporary_names.h"

namespace quillon::platform::fileop {

// The fast paths and naming tricks that the kernel refused during this request: each is
// tried once and, once refused, left alone for the rest of it.
class KernelRefusals {
 public:
  // Whether FICLONE failed from `source_dev` to `target_dev`.
  bool CloneFailed(dev_t source_dev, dev_t target_dev) const { return clone_.Is(source_dev, target_dev); }
  void NoteCloneFailed(dev_t source_dev, dev_t target_dev) { clone_.Set(source_dev, target_dev); }
  // The same for copy_file_range, which some kernels refuse between file systems.
  bool CopyRangeFailed(dev_t source_dev, dev_t target_dev) const {
    return copy_range_unsupported || copy_range_.Is(source_dev, target_dev);
  }
  void NoteCopyRangeFailed(dev_t source_dev, dev_t target_dev) { copy_range_.Set(source_dev, target_dev); }
  // Each is read and set by the threads that copy files; a pair seen half set only means a
  // fast path tried once more or left out once, never a wrong copy.
  std::atomic<bool> copy_range_unsupported{false};  // not offered at all
  // Anonymous files (O_TMPFILE, then linkat) do not work here.
  std::atomic<bool> anonymous_files{false};
  // linkat with AT_EMPTY_PATH is refused here.
  std::atomic<bool> empty_path_link{false};

 private:
  class DevicePair {
   public:
    bool Is(dev_t a, dev_t b) const {
      return set_.load(std::memory_order_acquire) && a_.load(std::memory_order_relaxed) == a &&
             b_.load(std::memory_order_relaxed) == b;
    }
    void Set(dev_t a, dev_t b) {
      a_.store(a, std::memory_order_relaxed);
      b_.store(b, std::memory_order_relaxed);
      set_.store(true, std::memory_order_release);
    }

   private:
    std::atomic<bool> set_{false};
    std::atomic<dev_t> a_{0};
    std::atomic<dev_t> b_{0};
  };
  DevicePair clone_;
  DevicePair copy_range_;
};

// Sources of a move across file systems whose copies are complete but may not be on the
// disk yet (moved_sources.h).
struct MoveBatch {
  struct Source {
    Spot spot;
    struct stat as_copied {};
    bool folder = false;
  };
  std::vector<Source> sources;
  std::set<const HeldFolder*> folders;  // the folders that hold them, kept open
  FolderRef copies;                     // a folder on the file system that holds their copies
  std::uint64_t bytes = 0;
  std::uint64_t flushes = 0;  // how many batches went so far
};

class Context {
 public:
  Context(FileSystemCalls& calls, FileOperationUi& ui, FILEOP_FLAGS flags, std::size_t block_bytes,
          unsigned threads = 1);

  FileSystemCalls& os;
  FileOperationUi& ui;
  const FILEOP_FLAGS flags;
  const std::size_t block_bytes;
  // How many threads may copy the files of a tree: 1 copies them on this thread, 0 leaves
  // the choice to the work and the machine.
  const unsigned threads;

  bool Has(FILEOP_FLAGS flag) const { return (flags & flag) != 0; }

  // Records a failure of `path` (only the first one counts) as "`what`: <system reason>" and
  // returns false. It is shown when it is settled, or at the end (ShowUnsettledFailure).
  bool Fail(const std::string& path, int code, const std::string& what, bool with_reason = true);
  // After one item failed: unless FOF_NOERRORUI (or it was a cancel), asks the UI whether to
  // skip the item, retry it or stop. kSkip and kRetry forget the failure (a skipped item is
  // declined); kCancel keeps it and the operation is to stop.
  FailureAction SettleFailure();
  // Runs `attempt`, one item's work that returns false when it failed, until it succeeds or
  // the user skips the item (true), or until the operation is to stop (false). Parts that a
  // failed attempt declined are not counted apart: the item is then counted once, as
  // skipped or as left undone, or tried again from the start.
  template <typename Attempt>
  bool Settled(Attempt&& attempt) {
    for (;;) {
      const std::uint64_t declined_before = declined_;
      if (attempt()) return true;
      declined_ = declined_before;
      const FailureAction action = SettleFailure();
      if (action == FailureAction::kCancel) return false;
      if (action == FailureAction::kSkip) return true;
    }
  }
  // Shows the failure the operation ends with, unless it was shown or FOF_NOERRORUI.
  void ShowUnsettledFailure();
  // Records the user's cancel and returns false. On a worker it only returns false: the
  // stop it follows was recorded where it began.
  bool Cancel();
  // Asks the UI whether the user wants to stop; false (after Cancel) when so. On a worker:
  // false when the operation is to stop.
  bool GoOn();

  // Whether this thread is a worker of this request (WorkerScope).
  bool OnWorker() const;
  // Marks the thread that holds it as a worker of `ctx` for its lifetime.
  class WorkerScope {
   public:
    explicit WorkerScope(const Context& ctx);
    ~WorkerScope();
    WorkerScope(const WorkerScope&) = delete;
    WorkerScope& operator=(const WorkerScope&) = delete;

   private:
    const Context* outer_;
  };
  // Runs `call` on the coordinating thread: at once there, or from a worker by handing it
  // over and waiting until it has run. The coordinating thread runs what was handed over
  // whenever it checks for a cancel, or while it waits for its workers (WaitForWorkers).
  void OnCoordinator(const std::function<void()>& call);
  // On the coordinating thread: runs the calls handed over, shows the workers' progress and
  // checks for a cancel, until `done()` (asked under the lock that NotifyCoordinator takes).
  // Without `talk`, only the calls handed over are run: no progress, no cancel asked (a
  // wait while the copy unwinds).
  void WaitForWorkers(const std::function<bool()>& done, bool talk = true);
  // Wakes the coordinating thread in WaitForWorkers to ask `done()` again; `change` runs
  // under the same lock first.
  void NotifyCoordinator(const std::function<void()>& change);
  // The user declined a part (a skipped collision, a "no"): one item left undone.
  void Declined() { ++declined_; }
  // A stop (a failure or a cancel) kept `items` asked for from being done.
  void LeftUndone(std::uint64_t items) {
    if (items == 0) return;
    aborted_ = true;
    left_undone_ += items;
  }

  // Progress: only reported when the UI shows it and FOF_SILENT is off.
  bool progress_shown() const { return progress_shown_; }
  void BeginProgress(const ProgressTotals& totals);
  void StartItem(const std::string& path);
  void AddBytes(std::uint64_t bytes);
  void FinishItems(std::uint64_t items, std::uint64_t bytes);
  void EndProgress();

  // The collision answer given "for all", if any.
  std::optional<CollisionAction> collision_for_all;

  // What the kernel refused once, so that it is not asked again.
  KernelRefusals refused;
  // The sources of a move across file systems waiting for their copies to reach the disk.
  MoveBatch batch;

  // Fresh hidden names for temporaries (temporary_names.h).
  TemporaryNames names;
  // The folders already cleared of what killed operations left there (device, inode).
  std::set<std::pair<dev_t, ino_t>> cleaned_folders;

  // Whether a file created with `mode` gets exactly those permission bits (the umask takes
  // none of them away), so that no fchmod is needed afterwards.
  bool CreateKeepsMode(mode_t mode) const { return umask_known_ && (mode & umask_) == 0; }

  // Whether the operation is to stop (a failure or a cancel is recorded); any thread.
  bool stopped() const { return stopped_.load(std::memory_order_acquire); }
  bool aborted() const { return aborted_ || declined_ > 0; }
  std::uint64_t declined() const { return declined_; }
  // Every item asked and not done: the declined ones and those a stop left undone.
  std::uint64_t not_done() const { return declined_ + left_undone_; }
  const FileOperationFailure& failure() const { return failure_; }

 private:
  // The calls handed over and the progress added up by workers, shown on this thread.
  void ServeWorkers(bool talk = true);

  bool progress_shown_ = false;
  bool progress_begun_ = false;
  ProgressState state_;
  bool aborted_ = false;
  bool failure_shown_ = false;
  std::uint64_t declined_ = 0;
  std::uint64_t left_undone_ = 0;
  FileOperationFailure failure_;
  // Set with the failure: every thread checks it, workers never the failure itself.
  std::atomic<bool> stopped_{false};
  mutable std::mutex failure_lock_;  // guards failure_ while workers run
  // What workers hand over: calls to run here, and their progress so far.
  std::mutex hand_over_lock_;
  std::condition_variable handed_over_;
  std::vector<std::pair<const std::function<void()>*, bool*>> calls_;
  std::condition_variable call_done_;
  std::atomic<bool> calls_waiting_{false};
  std::atomic<std::uint64_t> worker_items_{0};
  std::atomic<std::uint64_t> worker_bytes_{0};
  bool umask_known_ = false;
  mode_t umask_ = 0;
};

// "No such file or directory" for ENOENT; "cancelled by the user" for the cancel code.
std::string ReasonText(int code);

}  // namespace quillon::platform::fileop
