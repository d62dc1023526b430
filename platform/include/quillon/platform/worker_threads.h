// Running one job on several threads without ever using more threads than the process
// may run at once. The process holds one budget of helper threads, one fewer than its
// usable processors; every RunOnWorkers call borrows from it what it can and gives it
// back at the end, so parallel work started from inside parallel work (files hashed side
// by side, each in chunks) stays within the cores instead of multiplying.
#pragma once

#include <functional>

namespace quillon::platform {

// The processors this process may run on (its affinity mask), at least 1.
unsigned UsableProcessorCount() noexcept;

// Runs `body` on at most `wanted` threads at once: the calling thread and the helpers that
// the budget lends (none when it is spent or when a thread cannot be started), each given
// its own index from 0 (the calling thread) up, and returns once every one has returned.
// `body` must share out its work itself (each call takes items until none is left), since
// the number of threads is only known as they start. Returns the number of threads that
// ran. When calls of `body` throw, the first exception caught is rethrown here, after
// every thread has finished.
unsigned RunOnWorkers(unsigned wanted, const std::function<void(unsigned index)>& body);

}  // namespace quillon::platform
