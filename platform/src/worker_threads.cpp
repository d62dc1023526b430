#include "quillon/platform/worker_threads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "quillon/platform/file_system_calls.h"

namespace quillon::platform {
namespace {

unsigned CountProcessors(FileSystemCalls& os) noexcept {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (os.SchedGetAffinity(sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? online : 1;
}

// Helper threads that may still be started, process-wide: the machine's, whatever a test
// makes the seam report later.
std::atomic<int>& HelperBudget() {
  static std::atomic<int> budget{static_cast<int>(CountProcessors(SystemFileSystemCalls())) - 1};
  return budget;
}

// Takes up to `wanted` helpers from the budget; returns how many it took.
int BorrowHelpers(int wanted) {
  std::atomic<int>& budget = HelperBudget();
  int free = budget.load(std::memory_order_relaxed);
  for (;;) {
    const int taken = std::min(wanted, free);
    if (taken <= 0) return 0;
    if (budget.compare_exchange_weak(free, free - taken, std::memory_order_relaxed)) return taken;
  }
}

}  // namespace

unsigned UsableProcessorCount() noexcept {
  return CountProcessors(CurrentFileSystemCalls());
}

unsigned RunOnWorkers(unsigned wanted, const std::function<void(unsigned index)>& body) {
  std::mutex failure_lock;
  std::exception_ptr failure;
  auto run = [&](unsigned index) {
    try {
      body(index);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
    }
  };

  const int borrowed = wanted > 1 ? BorrowHelpers(static_cast<int>(wanted - 1)) : 0;
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<size_t>(borrowed));
  for (int i = 0; i < borrowed; ++i) {
    try {
      // A helper hands its place back as soon as its part is done, for whoever asks next.
      helpers.emplace_back([&run, i] {
        run(static_cast<unsigned>(i + 1));
        HelperBudget().fetch_add(1, std::memory_order_relaxed);
      });
    } catch (const std::system_error&) {
      break;  // out of threads for now: the ones started and this one do the work
    }
  }
  // What could not be started goes back at once.
  HelperBudget().fetch_add(borrowed - static_cast<int>(helpers.size()), std::memory_order_relaxed);
  run(0);
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
  return static_cast<unsigned>(helpers.size()) + 1;
}

}  // namespace quillon::platform
