#include "row_maker.h"

#include <algorithm>
#include <chrono>

namespace quillon::demo {

namespace {
// Records a thread takes at once: enough that the lock is rare, few enough that rows come on steadily.
// A thread is woken when as many wait; fewer are taken once they waited kLongestWait, so that a walk
// that slows down (a slow folder) holds no row back for long, and a fast one costs no wake-up per row.
constexpr size_t kTake = 256;
constexpr std::chrono::milliseconds kLongestWait{2};
// Records that may wait for a thread before Add waits too.
constexpr size_t kMaxWaiting = 16384;
}  // namespace

unsigned TRowMaker::ThreadsFor(unsigned processors) {
  return std::clamp(processors / 4, 1u, 4u);
}

TRowMaker::TRowMaker(unsigned threads, TReady ready) : ready_(std::move(ready)) {
  threads = std::max(threads, 1u);
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

TRowMaker::~TRowMaker() {
  Cancel();
}

void TRowMaker::Add(const TFoundFile& record) {
  auto copy = std::make_unique<TFoundFile>();
  copy->Assign(&record);
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return waiting_.size() < kMaxWaiting || cancelled_; });
  if (cancelled_) return;
  waiting_.push_back(std::move(copy));
  if (waiting_.size() == kTake) work_.notify_one();
}

void TRowMaker::Run() {
  std::vector<std::unique_ptr<TFoundFile>> records;
  TDateTexts dates;
  for (;;) {
    uint64_t batch = 0;
    {
      std::unique_lock lock(mutex_);
      while (!(waiting_.size() >= kTake || input_ended_ || cancelled_))
        if (work_.wait_for(lock, kLongestWait) == std::cv_status::timeout && !waiting_.empty()) break;
      if (cancelled_ || (input_ended_ && waiting_.empty())) return;
      const size_t count = std::min(kTake, waiting_.size());
      records.clear();
      for (size_t i = 0; i < count; ++i) {
        records.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
      }
      batch = next_batch_++;
      if (!waiting_.empty()) work_.notify_one();  // more for another thread
      room_.notify_one();
    }
    std::vector<RowTexts> rows;
    std::exception_ptr error;
    try {
      rows.reserve(records.size());
      for (const auto& record : records) rows.push_back(FoundFileRow(*record, dates));
    } catch (...) {
      error = std::current_exception();
    }
    const std::lock_guard lock(mutex_);
    if (error) {
      if (batch < failed_batch_) {
        failed_batch_ = batch;
        error_ = error;
      }
    } else {
      made_.emplace(batch, std::move(rows));
    }
    // Whoever made the batch next in line hands on it and every one made behind it.
    for (auto it = made_.begin(); it != made_.end() && it->first == next_handed_ && it->first < failed_batch_;
         it = made_.erase(it)) {
      ready_(it->second);
      ++next_handed_;
    }
  }
}

void TRowMaker::Finish() {
  {
    const std::lock_guard lock(mutex_);
    input_ended_ = true;
  }
  work_.notify_all();
  Join();
  if (error_) std::rethrow_exception(error_);
}

void TRowMaker::Cancel() {
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  work_.notify_all();
  room_.notify_all();
  Join();
}

void TRowMaker::Join() {
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
  threads_.clear();
}

}  // namespace quillon::demo
