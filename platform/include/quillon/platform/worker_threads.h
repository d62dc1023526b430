// Running a list of work items on several threads without ever using more threads than the
// process may run at once. The process holds one budget of helper threads, one fewer than
// its usable processors; every ForEachOnWorkers call borrows from it what it can and gives
// it back as its helpers finish, so parallel work started from inside parallel work (files
// hashed side by side, each in chunks) shares the cores instead of multiplying threads.
#pragma once

#include <cstdint>
#include <functional>

#include "quillon/platform_export.h"

namespace quillon::platform {

// The processors this process may run on (its affinity mask), at least 1.
QUILLON_PLATFORM_EXPORT unsigned UsableProcessorCount() noexcept;

// Lets parallel work run on at most `threads` threads at once, process-wide, the calling ones
// included (1: every item on its caller's thread); 0 lifts the limit back to the machine's
// processors. For a program's start (a --threads option): helpers already running finish
// their part and come back to the lowered budget.
QUILLON_PLATFORM_EXPORT void LimitWorkerThreads(unsigned threads) noexcept;

// Runs `item(index, worker)` once for every index from 0 to count - 1, taken in increasing
// order by the calling thread and by helpers that the budget lends; `worker` tells the
// threads apart (0 is the calling thread, every number is below `wanted`), so state kept per
// worker needs no lock. While items remain, taking one also asks the budget for up to two
// more helpers when fewer than `wanted` threads run (so a team of many is up after a few
// thread starts in a row, not one per thread), and work that begins while the processors are
// busy spreads out as they come free. When a thread cannot be started, the ones running do
// the work. Returns once every item has run; when items throw, no further item starts and
// the first exception caught is rethrown here, after every thread has finished.
QUILLON_PLATFORM_EXPORT void ForEachOnWorkers(
    uint64_t count, unsigned wanted, const std::function<void(uint64_t index, unsigned worker)>& item);

}  // namespace quillon::platform
