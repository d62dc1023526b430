#include "background_search.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <algorithm>
#include <iterator>

#include "quillon/platform/worker_threads.h"
#include "row_maker.h"

namespace quillon::demo {

TBackgroundSearch::~TBackgroundSearch() {
  Stop();
}

bool TBackgroundSearch::Start(const TFindFiles& finder, TFound found, TDone done) {
  if (running_) return false;
  Join();  // a thread that handed its results back may still be finishing
  running_ = true;
  stop_ = false;
  found_ = std::move(found);
  done_ = std::move(done);
  published_.clear();
  ended_ = false;
  error_ = nullptr;
  posted_ = false;
  taken_.clear();
  taken_next_ = 0;
  taken_last_ = false;
  receiver_ = std::make_unique<QObject>();
  thread_ = std::thread([this, &finder] {
    TRowMaker maker(TRowMaker::ThreadsFor(platform::UsableProcessorCount()),
                    [this](std::vector<RowTexts>& rows) { Publish(rows); });
    std::exception_ptr error;
    try {
      // Walk, unlike Execute, can be stopped: a window closed during a long search ends it at once.
      finder.Walk([&](const FoundEntry& entry) {
        maker.Add(*entry.record);
        return !stop_.load(std::memory_order_relaxed);
      });
    } catch (...) {
      error = std::current_exception();
    }
    if (stop_) return;  // the maker drops what it holds
    try {
      maker.Finish();  // the rows of everything found before an error, then the error
    } catch (...) {
      error = std::current_exception();  // a row that could not be made comes before the walk's end
    }
    {
      const std::lock_guard lock(mutex_);
      error_ = error;
      ended_ = true;
    }
    if (!posted_.exchange(true, std::memory_order_acq_rel)) PostHandOver();
  });
  return true;
}

void TBackgroundSearch::Publish(std::vector<RowTexts>& rows) {
  // Rows are published as soon as they are made, so that none waits unseen while the walk waits for a
  // slow folder; only the first rows after a hand-over post a call, which takes all published by then.
  {
    const std::lock_guard lock(mutex_);
    if (published_.empty())
      published_.swap(rows);
    else
      published_.insert(published_.end(), std::make_move_iterator(rows.begin()),
                        std::make_move_iterator(rows.end()));
  }
  if (!posted_.exchange(true, std::memory_order_acq_rel)) PostHandOver();
}

void TBackgroundSearch::PostHandOver() {
  // Queued to the receiver's thread, the user interface's, after everything above was written; a call
  // still queued when the receiver goes is dropped. Stop joins the search's thread before the receiver
  // goes, so the receiver lives while the thread can post.
  QMetaObject::invokeMethod(
      receiver_.get(), [this] { HandOver(); }, Qt::QueuedConnection);
}

void TBackgroundSearch::HandOver() {
  if (!running_) return;
  std::exception_ptr error;
  if (taken_next_ >= taken_.size()) {
    taken_.clear();
    taken_next_ = 0;
    const std::lock_guard lock(mutex_);
    taken_.swap(published_);
    taken_last_ = ended_;
    posted_.store(false, std::memory_order_release);
  }
  const size_t count = std::min(kRowsPerTurn, taken_.size() - taken_next_);
  try {
    if (count > 0) found_(std::span<const RowTexts>(taken_.data() + taken_next_, count));
  } catch (...) {
    // Rows that cannot be shown end the search; the error goes to `done` as the walk's would.
    error = std::current_exception();
  }
  taken_next_ += count;
  if (!error && taken_next_ < taken_.size()) {
    PostHandOver();  // the rest in the next turn, after the input and painting that waited
    return;
  }
  if (!error && !taken_last_) return;
  if (!error) {
    const std::lock_guard lock(mutex_);
    error = error_;
  }
  stop_ = true;  // a search whose rows failed ends at its next entry
  running_ = false;
  taken_.clear();
  taken_next_ = 0;
  found_ = nullptr;
  TDone done = std::move(done_);
  done(error);
}

void TBackgroundSearch::Wait() {
  while (running_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TBackgroundSearch::Stop() {
  RequestStop();
  Join();
  receiver_.reset();
  running_ = false;
  published_.clear();
  taken_.clear();
  taken_next_ = 0;
}

void TBackgroundSearch::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace quillon::demo
