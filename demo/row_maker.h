// Makes the list rows of found files on a few threads of its own and hands them on in the order the
// records came. The dates' texts are most of a row's cost, several times what the walk spends on the
// entry, so one thread making them all would hold back a walk that reads folders on every processor.
//
//   TRowMaker maker(threads, [&](std::vector<RowTexts>& rows) { take(rows); });
//   walk: maker.Add(record);
//   maker.Finish();   // every row handed on
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "demo_texts.h"
#include "quillon/found_file.h"

namespace quillon::demo {

class TRowMaker {
 public:
  // Takes the next rows in order (it may move them away); called on the maker's threads, one call at a
  // time.
  using TReady = std::function<void(std::vector<RowTexts>& rows)>;

  // Starts `threads` threads (at least one).
  TRowMaker(unsigned threads, TReady ready);
  // Cancel, unless Finish has run.
  ~TRowMaker();
  TRowMaker(const TRowMaker&) = delete;
  TRowMaker& operator=(const TRowMaker&) = delete;

  // Copies the record into the queue of records waiting for a thread; waits while that queue is long,
  // so that memory stays bounded when the walk is faster than the rows are made.
  void Add(const TFoundFile& record);
  // Waits until every record added was made into a row and handed on, and ends the threads. When
  // making a row failed, the rows before it were handed on and its error is rethrown here.
  void Finish();
  // Ends the threads as soon as they are done with the rows in hand; the rest is dropped.
  void Cancel();

  // The threads for a machine with `processors` usable processors, beside a walk that uses them all:
  // remembered date texts leave a few threads enough, and more would take processors from the walk.
  static unsigned ThreadsFor(unsigned processors);

 private:
  void Run();
  void Join();

  TReady ready_;
  std::mutex mutex_;
  std::condition_variable work_;  // records came, or the input ended
  std::condition_variable room_;  // the queue of records got shorter
  std::deque<std::unique_ptr<TFoundFile>> waiting_;
  bool input_ended_ = false;
  bool cancelled_ = false;
  uint64_t next_batch_ = 0;                         // the number the next batch taken gets
  uint64_t next_handed_ = 0;                        // the number of the batch to hand on next
  std::map<uint64_t, std::vector<RowTexts>> made_;  // batches made before those in front of them
  uint64_t failed_batch_ = UINT64_MAX;              // the first batch whose rows could not be made
  std::exception_ptr error_;
  std::vector<std::thread> threads_;
};

}  // namespace quillon::demo
