#include "background_search.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

namespace quillon::demo {

TBackgroundSearch::~TBackgroundSearch() {
  Stop();
}

bool TBackgroundSearch::Start(const TFindFiles& finder, TDone done) {
  if (running_) return false;
  Join();  // a thread that handed its results back may still be finishing
  running_ = true;
  stop_ = false;
  done_ = std::move(done);
  found_ = std::make_unique<TFoundFileList>();
  error_ = nullptr;
  receiver_ = std::make_unique<QObject>();
  thread_ = std::thread([this, &finder, receiver = receiver_.get()] {
    try {
      // Walk, unlike Execute, can be stopped: a window closed during a long search ends it at once.
      finder.Walk([this](const FoundEntry& entry) {
        auto record = std::make_unique<TFoundFile>();
        record->Assign(entry.record);
        found_->Add(std::move(record));
        return !stop_.load(std::memory_order_relaxed);
      });
    } catch (...) {
      error_ = std::current_exception();
    }
    if (stop_) return;
    // Queued to the receiver's thread, the user interface's, after everything above was written; a
    // call still queued when the receiver goes is dropped.
    QMetaObject::invokeMethod(
        receiver, [this] { Finish(); }, Qt::QueuedConnection);
  });
  return true;
}

void TBackgroundSearch::Finish() {
  running_ = false;
  TDone done = std::move(done_);
  done(std::move(found_), error_);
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
