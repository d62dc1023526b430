// A search of TFindFiles run on a thread of its own, so that the window stays alive meanwhile: it
// repaints, resizes and can be closed. The finder's walk reads folders on the machine's processors and
// hands its entries over in the sequential order; their row texts are made on a few more threads
// (TRowMaker), and the rows come back to the user-interface thread as they are found, in that order,
// many at a time: the user-interface thread only appends them, a slice per turn of its event loop.
#pragma once

#include <QObject>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "demo_texts.h"
#include "quillon/find_files.h"

namespace quillon::demo {

class TBackgroundSearch {
 public:
  // Takes the next rows found, in the finder's order.
  using TFound = std::function<void(std::span<const RowTexts> rows)>;
  // The search has ended and every row found was handed over: `error` is null, or the error that ended
  // the walk (the rows found before it were handed over).
  using TDone = std::function<void(std::exception_ptr error)>;

  TBackgroundSearch() = default;
  // Stops a search still running and waits for its thread; rows not yet handed over are dropped.
  ~TBackgroundSearch();
  TBackgroundSearch(const TBackgroundSearch&) = delete;
  TBackgroundSearch& operator=(const TBackgroundSearch&) = delete;

  // Walks `finder`'s tree as Execute would, on a new thread; `found` and then `done` run on the calling
  // (user-interface) thread. `finder` must not change until then. One search at a time: false, and
  // nothing started, while one runs.
  bool Start(const TFindFiles& finder, TFound found, TDone done);

  // True from Start until `done` has been called.
  bool Running() const { return running_; }

  // Runs the event loop until the search has ended and `done` has run; at once when none runs.
  void Wait();

  // Asks a running search to end at its next entry, without waiting; `done` is not called.
  void RequestStop() { stop_ = true; }
  // RequestStop, then waits for the search's thread.
  void Stop();

  // Rows handed to `found` at most in one turn of the event loop, so that input and painting go on
  // while a large result streams in.
  static constexpr size_t kRowsPerTurn = 16384;

 private:
  void Join();
  // On the row maker's threads: hands rows over, in order.
  void Publish(std::vector<RowTexts>& rows);
  // On the user-interface thread: appends the next slice, and ends the search once all is handed over.
  void HandOver();
  void PostHandOver();

  std::thread thread_;
  TFound found_;
  TDone done_;
  std::atomic<bool> stop_{false};
  bool running_ = false;

  std::mutex mutex_;
  std::vector<RowTexts> published_;  // guarded: made by the search, not yet taken
  bool ended_ = false;               // guarded: the walk has ended, everything is in published_
  std::exception_ptr error_;         // guarded
  // Whether a hand-over call is queued: rows published meanwhile go with it.
  std::atomic<bool> posted_{false};

  // The user-interface thread's share: rows taken over and not yet appended.
  std::vector<RowTexts> taken_;
  size_t taken_next_ = 0;
  bool taken_last_ = false;  // taken_ holds the last rows of the search

  // The receiver of the calls that hand the rows over; a call still queued when it goes is dropped.
  std::unique_ptr<QObject> receiver_;
};

}  // namespace quillon::demo
