#include "copy_workers.h"

#include <cerrno>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include "quillon/platform/worker_threads.h"

namespace quillon::platform::fileop {

namespace {

// Fewer files than this in a tree are copied on the coordinating thread: starting threads
// would cost more than they gain.
constexpr std::size_t kThreadsFrom = 64;
// Files handed to a worker at a time, all for one target folder: files made side by side
// in one folder wait for each other in the kernel (the folder is locked while a name is
// added), so workers do best in folders of their own.
constexpr std::size_t kChunk = 512;
// Files handed over and not yet copied, at most; the walk waits beyond that.
constexpr std::size_t kMaxOutstanding = 8192;
// Folders left by the walk and waiting for their files, at most, so that the descriptors
// they hold stay bounded whatever the shape of the tree; and the folders whose files are
// held while no thread is started.
constexpr std::size_t kMaxUnfinished = 128;
constexpr std::size_t kMaxHeldFolders = 8;

}  // namespace

CopyWorkers::CopyWorkers(Context& ctx, CopyOne copy) : ctx_(ctx), copy_(copy) {}

CopyWorkers::~CopyWorkers() {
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

void CopyWorkers::Start() {
  const unsigned usable = ctx_.threads != 0 ? ctx_.threads : UsableProcessorCount();
  // The coordinating thread walks the tree: it is one of the usable processors.
  workers_ = usable > 1 ? usable - 1 : 0;
  if (workers_ == 0) return;
  try {
    runner_ = std::thread([this] {
      ForEachOnWorkers(workers_, workers_, [this](uint64_t, unsigned) { Work(); });
      ctx_.NotifyCoordinator([&] { ended_ = true; });
    });
  } catch (const std::system_error&) {
    workers_ = 0;  // no thread to be had: the files are copied here
    return;
  }
  started_ = true;
}

void CopyWorkers::Hand(std::vector<FileJob>& jobs) {
  if (jobs.empty()) return;
  outstanding_.fetch_add(jobs.size(), std::memory_order_relaxed);
  {
    const std::lock_guard<std::mutex> hold(lock_);
    queue_.push_back(std::move(jobs));
  }
  jobs.clear();
  work_.notify_one();
}

void CopyWorkers::Work() {
  const Context::WorkerScope scope(ctx_);
  for (;;) {
    std::vector<FileJob> jobs;
    {
      std::unique_lock<std::mutex> hold(lock_);
      work_.wait(hold, [&] { return closed_ || !queue_.empty(); });
      if (queue_.empty()) return;
      jobs = std::move(queue_.front());
      queue_.pop_front();
    }
    for (const FileJob& job : jobs) {
      RunJob(job);
      CountDown(*job.folder);
    }
    const std::size_t done = jobs.size();
    jobs.clear();  // their folders may close now
    ctx_.NotifyCoordinator([&] { outstanding_.fetch_sub(done, std::memory_order_relaxed); });
  }
}

void CopyWorkers::RunJob(const FileJob& job) {
  if (!ctx_.GoOn() || abandoned_.load(std::memory_order_relaxed)) return;
  try {
    copy_(ctx_, job);
  } catch (const std::bad_alloc&) {
    ctx_.Fail({}, ENOMEM, "out of memory", false);
  } catch (const std::exception& e) {
    ctx_.Fail({}, EIO, e.what(), false);
  }
}

void CopyWorkers::CountDown(FolderFiles& files) {
  if (files.left_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  files.finish_();
  unfinished_.fetch_sub(1, std::memory_order_relaxed);
}

void CopyWorkers::Finish(const std::shared_ptr<FolderFiles>& files, std::function<void()> finish) {
  files->finish_ = std::move(finish);
  unfinished_.fetch_add(1, std::memory_order_relaxed);
  CountDown(*files);
}

bool CopyWorkers::Add(FileJob job) {
  job.folder->left_.fetch_add(1, std::memory_order_relaxed);
  if (job.source.folder.get() != last_folder_) {
    last_folder_ = job.source.folder.get();
    ++held_folders_;
  }
  if (started_ && !held_.empty() && held_.back().target.at.folder != job.target.at.folder) Hand(held_);
  held_.push_back(std::move(job));
  if (!start_tried_ && held_.size() > (ctx_.threads == 0 ? kThreadsFrom : 0)) {
    start_tried_ = true;
    Start();
  }
  if (!started_) {
    // Few files in many folders (a deep tree): copied here before they hold many open.
    if (held_folders_ > kMaxHeldFolders) return Drain();
    return !ctx_.stopped();
  }
  if (held_.size() >= kChunk) Hand(held_);
  if (outstanding_.load(std::memory_order_relaxed) >= kMaxOutstanding ||
      unfinished_.load(std::memory_order_relaxed) >= kMaxUnfinished) {
    Hand(held_);
    ctx_.WaitForWorkers([&] {
      return outstanding_.load(std::memory_order_relaxed) < kMaxOutstanding / 2 &&
             unfinished_.load(std::memory_order_relaxed) < kMaxUnfinished / 2;
    });
  }
  return !ctx_.stopped();
}

bool CopyWorkers::Drain() {
  if (started_) {
    Hand(held_);
    ctx_.WaitForWorkers([&] { return outstanding_.load(std::memory_order_relaxed) == 0; });
  } else {
    // In the order the walk met them, stopping at the first failure, as the walk would.
    bool go_on = true;
    for (const FileJob& job : held_) {
      go_on = go_on && ctx_.GoOn() && copy_(ctx_, job);
      CountDown(*job.folder);
    }
    held_.clear();
    held_folders_ = 0;
    last_folder_ = nullptr;
  }
  return !ctx_.stopped();
}

}  // namespace quillon::platform::fileop
