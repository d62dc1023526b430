#include "background_search.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>

namespace quillon::demo {

TBackgroundSearch::~TBackgroundSearch() {
  Stop();
}

bool TBackgroundSearch::Start(const TFindFiles& finder, TFoundRows& rows, TFound found, TDone done) {
  if (running_) return false;
  Join();  // a thread that handed its results back may still be finishing
  running_ = true;
  stop_ = false;
  rows_ = &rows;
  found_ = std::move(found);
  done_ = std::move(done);
  ended_ = false;
  error_ = nullptr;
  posted_ = false;
  handed_ = rows.Count();
  next_hand_over_ = {};
  receiver_ = std::make_unique<QObject>();
  thread_ = std::thread([this, &finder, &rows] {
    std::exception_ptr error;
    try {
      // Walk, unlike Execute, can be stopped: a window closed during a long search ends it at once.
      finder.Walk([&](const FoundEntry& entry) {
        if (stop_.load(std::memory_order_relaxed)) return false;
        rows.Append(*entry.record);
        // Only the first row after a hand-over posts one; it takes every row appended by then. An exchange
        // on both sides: either the hand-over sees this row, or this row sees the hand-over gone.
        if (!posted_.exchange(true, std::memory_order_acq_rel)) PostHandOver();
        return true;
      });
    } catch (...) {
      error = std::current_exception();
    }
    if (stop_) return;
    error_ = error;
    ended_.store(true, std::memory_order_release);
    PostHandOver();  // at once, even when a timed hand-over waits
  });
  return true;
}

void TBackgroundSearch::PostHandOver() {
  // Queued to the receiver's thread, the user interface's, after everything above was written; a call
  // still queued when the receiver goes is dropped. Stop joins the search's thread before the receiver
  // goes, so the receiver lives while the thread can post.
  QMetaObject::invokeMethod(
      receiver_.get(), [this] { HandOver(); }, Qt::QueuedConnection);
}

void TBackgroundSearch::HandOver() {
  using Clock = std::chrono::steady_clock;
  if (!running_) return;
  // The end is read before the count, so that once the walk has ended the count holds every row.
  const bool ended = ended_.load(std::memory_order_acquire);
  if (!ended) {
    const Clock::time_point now = Clock::now();
    if (now < next_hand_over_) {
      // Too soon after the last: once it is time, with whatever has come by then. posted_ stays set, so
      // the search posts nothing meanwhile.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_hand_over_ - now);
      QTimer::singleShot(wait, receiver_.get(), [this] { HandOver(); });
      return;
    }
    posted_.exchange(false, std::memory_order_acq_rel);
  }
  const size_t count = rows_->Count();
  std::exception_ptr error;
  if (count > handed_) {
    const Clock::time_point start = Clock::now();
    try {
      found_(count);
      handed_ = count;
    } catch (...) {
      // Rows that cannot be shown end the search; the error goes to `done` as the walk's would.
      error = std::current_exception();
    }
    const Clock::time_point end = Clock::now();
    next_hand_over_ =
        end + std::max<Clock::duration>(kShortestInterval, (end - start) * kIntervalPerHandOver);
  }
  if (!ended && !error) return;
  if (!error) error = error_;
  stop_ = true;  // a search whose rows failed ends at its next entry
  running_ = false;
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
}

void TBackgroundSearch::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace quillon::demo
