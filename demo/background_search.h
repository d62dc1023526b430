// A search of TFindFiles run on a thread of its own, so that the window stays alive meanwhile: it
// repaints, resizes and can be closed. The results come back on the user-interface thread once the
// walk has ended, all at once, as the synchronous search would give them.
#pragma once

#include <QObject>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "quillon/find_files.h"

namespace quillon::demo {

class TBackgroundSearch {
 public:
  // What the search found (every record, in the finder's order) or the error that ended it; when
  // `error` is set, `files` holds what was found before it.
  using TDone = std::function<void(std::unique_ptr<TFoundFileList> files, std::exception_ptr error)>;

  TBackgroundSearch() = default;
  // Stops a search still running and waits for its thread; its results are dropped.
  ~TBackgroundSearch();
  TBackgroundSearch(const TBackgroundSearch&) = delete;
  TBackgroundSearch& operator=(const TBackgroundSearch&) = delete;

  // Walks `finder`'s tree as Execute would, on a new thread; `done` runs on the calling
  // (user-interface) thread when it has ended. `finder` must not change until then. One search at
  // a time: false, and nothing started, while one runs.
  bool Start(const TFindFiles& finder, TDone done);

  // True from Start until `done` has been called.
  bool Running() const { return running_; }

  // Runs the event loop until the search has ended and `done` has run; at once when none runs.
  void Wait();

  // Asks a running search to end at its next entry, without waiting; `done` is not called.
  void RequestStop() { stop_ = true; }
  // RequestStop, then waits for the search's thread.
  void Stop();

 private:
  void Join();
  void Finish();

  std::thread thread_;
  TDone done_;
  // Written by the search's thread, read on the user interface's once it has handed them over.
  std::unique_ptr<TFoundFileList> found_;
  std::exception_ptr error_;
  std::atomic<bool> stop_{false};
  bool running_ = false;
  // The receiver of the call that hands the results back; a call still queued when it goes is dropped.
  std::unique_ptr<QObject> receiver_;
};

}  // namespace quillon::demo
