// A search of TFindFiles run on a thread of its own, so that the window stays alive meanwhile: it
// repaints, resizes and can be closed. The finder's walk reads folders on the machine's processors and
// hands its entries over in the sequential order; each is kept at once in a TFoundRows, which the
// user-interface thread reads as it fills, and that thread is told how many rows there are now and then:
// at once for the first rows, then as often as leaves it free for input and painting most of the time.
#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "found_rows.h"
#include "quillon/find_files.h"

namespace quillon::demo {

class TBackgroundSearch {
 public:
  // The rows found so far: `rows` holds `count` of them (those of earlier searches included).
  using TFound = std::function<void(size_t count)>;
  // The search has ended and every row found was counted in `found`: `error` is null, or the error that
  // ended the walk (the rows found before it were counted).
  using TDone = std::function<void(std::exception_ptr error)>;

  TBackgroundSearch() = default;
  // Stops a search still running and waits for its thread.
  ~TBackgroundSearch();
  TBackgroundSearch(const TBackgroundSearch&) = delete;
  TBackgroundSearch& operator=(const TBackgroundSearch&) = delete;

  // Walks `finder`'s tree as Execute would, on a new thread, appending a row to `rows` per entry found;
  // `found` and then `done` run on the calling (user-interface) thread. `finder` must not change and
  // `rows` must live until then, and nothing else may append to `rows` meanwhile. One search at a
  // time: false, and nothing started, while one runs.
  bool Start(const TFindFiles& finder, TFoundRows& rows, TFound found, TDone done);

  // True from Start until `done` has been called.
  bool Running() const { return running_; }

  // Runs the event loop until the search has ended and `done` has run; at once when none runs.
  void Wait();

  // Asks a running search to end at its next entry, without waiting; `done` is not called.
  void RequestStop() { stop_ = true; }
  // RequestStop, then waits for the search's thread.
  void Stop();

  // The shortest time between two counts handed to `found`, and how many times the last hand-over's own
  // duration must pass before the next: the view lays out every row it shows at each, so with many rows
  // the counts come less often.
  static constexpr std::chrono::milliseconds kShortestInterval{30};
  static constexpr int kIntervalPerHandOver = 8;

 private:
  void Join();
  // On the user-interface thread: hands the count over when it is time, and ends the search once the
  // walk has ended.
  void HandOver();
  void PostHandOver();

  std::thread thread_;
  TFoundRows* rows_ = nullptr;
  TFound found_;
  TDone done_;
  std::atomic<bool> stop_{false};
  bool running_ = false;

  // Set by the search's thread once the walk has ended and every row is in rows_, after error_.
  std::atomic<bool> ended_{false};
  std::exception_ptr error_;
  // Whether a hand-over is queued or timed: rows appended meanwhile go with it.
  std::atomic<bool> posted_{false};

  // The user-interface thread's share.
  size_t handed_ = 0;  // the count last handed over
  std::chrono::steady_clock::time_point next_hand_over_;

  // The receiver of the calls that hand the rows over; a call still queued or timed when it goes is
  // dropped.
  std::unique_ptr<QObject> receiver_;
};

}  // namespace quillon::demo
