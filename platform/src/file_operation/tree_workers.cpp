#include "tree_workers.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include "quillon/platform/worker_threads.h"

namespace quillon::platform::fileop {

namespace {

// The first files of a tree are done on the coordinating thread as the walk meets them;
// threads start only for a tree with more: for fewer they would cost more than they gain.
constexpr std::size_t kThreadsFrom = 256;
// Files handed to a worker at a time, all of one folder. Files made or removed side by
// side in one folder wait for each other in the kernel (the folder is locked while a name
// is added or taken away), so a worker takes a folder no other worker is in while there
// is one; the chunks are small enough that a few folders still keep every worker busy.
constexpr std::size_t kChunk = 64;
// Files handed over and not yet done, at most; the walk waits beyond that.
constexpr std::size_t kMaxOutstanding = 8192;
// Folders left by the walk and waiting for their files, at most, so that the descriptors
// they hold stay bounded whatever the shape of the tree.
constexpr std::size_t kMaxUnfinished = 128;

}  // namespace

FolderFiles::FolderFiles(std::shared_ptr<FolderFiles> parent) : parent_(std::move(parent)) {
  if (parent_) parent_->left_.fetch_add(1, std::memory_order_relaxed);
}

TreeWorkers::TreeWorkers(Context& ctx, DoOne work) : ctx_(ctx), work_one_(std::move(work)) {}

TreeWorkers::~TreeWorkers() {
  if (!started_) return;
  abandoned_.store(true, std::memory_order_relaxed);  // anything still queued is not wanted any more
  {
    const std::lock_guard<std::mutex> hold(lock_);
    closed_ = true;
  }
  work_.notify_all();
  ctx_.WaitForWorkers([&] { return ended_; }, false);
  runner_.join();
}

void TreeWorkers::Start() {
  const unsigned usable = ctx_.threads != 0 ? ctx_.threads : UsableProcessorCount();
  // The coordinating thread walks the tree: it is one of the usable processors.
  workers_ = usable > 1 ? usable - 1 : 0;
  if (workers_ == 0) return;
  try {
    runner_ = std::thread([this] {
      try {
        ForEachOnWorkers(workers_, workers_, [this](uint64_t, unsigned) { Work(); });
      } catch (const std::exception& e) {
        ctx_.Fail({}, EIO, e.what(), false);  // the workers are gone: nothing more is done
      }
      ctx_.NotifyCoordinator([&] { ended_ = true; });
    });
  } catch (const std::system_error&) {
    workers_ = 0;  // no thread to be had: the files are copied here
    return;
  }
  started_ = true;
}

void TreeWorkers::Hand(std::vector<FileJob>& jobs) {
  if (jobs.empty()) return;
  outstanding_.fetch_add(jobs.size(), std::memory_order_relaxed);
  {
    const std::lock_guard<std::mutex> hold(lock_);
    queue_.push_back(std::move(jobs));
  }
  jobs.clear();
  work_.notify_one();
}

void TreeWorkers::Work() {
  const Context::WorkerScope scope(ctx_);
  for (;;) {
    std::vector<FileJob> jobs;
    {
      std::unique_lock<std::mutex> hold(lock_);
      work_.wait(hold, [&] { return closed_ || !queue_.empty(); });
      if (queue_.empty()) return;
      auto chunk = queue_.begin();
      for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (!Busy(it->front().folder.get())) {
          chunk = it;
          break;
        }
      }
      jobs = std::move(*chunk);
      queue_.erase(chunk);
      busy_.push_back(jobs.front().folder.get());
    }
    for (const FileJob& job : jobs) {
      RunJob(job);
      CountDown(*job.folder);
    }
    const std::size_t done = jobs.size();
    {
      const std::lock_guard<std::mutex> hold(lock_);
      busy_.erase(std::find(busy_.begin(), busy_.end(), jobs.front().folder.get()));
    }
    jobs.clear();  // their folders may close now
    ctx_.NotifyCoordinator([&] { outstanding_.fetch_sub(done, std::memory_order_relaxed); });
  }
}

bool TreeWorkers::Busy(const FolderFiles* folder) const {
  return std::find(busy_.begin(), busy_.end(), folder) != busy_.end();
}

void TreeWorkers::RunJob(const FileJob& job) {
  if (!ctx_.GoOn() || abandoned_.load(std::memory_order_relaxed)) return;
  try {
    work_one_(ctx_, job);
  } catch (const std::bad_alloc&) {
    ctx_.Fail({}, ENOMEM, "out of memory", false);
  } catch (const std::exception& e) {
    ctx_.Fail({}, EIO, e.what(), false);
  }
}

void TreeWorkers::CountDown(FolderFiles& files) {
  // Up the folders that waited for each other, without recursion: the tree may be deep.
  for (FolderFiles* folder = &files; folder != nullptr; folder = folder->parent_.get()) {
    if (folder->left_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    folder->finish_();
    unfinished_.fetch_sub(1, std::memory_order_relaxed);
  }
}

bool TreeWorkers::Finish(const std::shared_ptr<FolderFiles>& files, std::function<void()> finish) {
  files->finish_ = std::move(finish);
  unfinished_.fetch_add(1, std::memory_order_relaxed);
  CountDown(*files);
  // Each folder still waiting holds descriptors: their number stays bounded.
  const std::size_t unfinished = unfinished_.load(std::memory_order_relaxed);
  if (started_ && unfinished >= kMaxUnfinished) WaitForRoom();
  return !ctx_.stopped();
}

void TreeWorkers::WaitForRoom() {
  Hand(held_);
  ctx_.WaitForWorkers([&] {
    return ended_ || (outstanding_.load(std::memory_order_relaxed) < kMaxOutstanding / 2 &&
                      unfinished_.load(std::memory_order_relaxed) < kMaxUnfinished / 2);
  });
}

bool TreeWorkers::Add(FileJob job) {
  job.folder->left_.fetch_add(1, std::memory_order_relaxed);
  if (!start_tried_ && done_here_ >= (ctx_.threads == 0 ? kThreadsFrom : 0)) {
    start_tried_ = true;
    Start();
  }
  if (!started_) {
    // Here and now, as one thread does it.
    ++done_here_;
    const bool ok = work_one_(ctx_, job);
    CountDown(*job.folder);
    return ok;
  }
  if (job.folder.get() != last_folder_) {
    last_folder_ = job.folder.get();
    Hand(held_);
  }
  held_.push_back(std::move(job));
  if (held_.size() >= kChunk) Hand(held_);
  if (outstanding_.load(std::memory_order_relaxed) >= kMaxOutstanding) WaitForRoom();
  return !ctx_.stopped();
}

bool TreeWorkers::Drain() {
  if (started_) {
    Hand(held_);
    ctx_.WaitForWorkers([&] { return ended_ || outstanding_.load(std::memory_order_relaxed) == 0; });
  }
  return !ctx_.stopped();
}

}  // namespace quillon::platform::fileop
