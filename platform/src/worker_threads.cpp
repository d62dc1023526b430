#include "quillon/platform/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "system_backend.h"

namespace quillon::platform {
namespace {

// The helper threads the process may run at once: one fewer than the machine's processors,
// whatever a test makes the seam report later, unless a program set a lower limit.
int MachineHelpers() {
  static const int helpers = static_cast<int>(SystemProcessorCount(/*through_installed_calls=*/false)) - 1;
  return helpers;
}
// What the budget below is set to, the helpers out included.
std::atomic<int>& HelperLimit() {
  static std::atomic<int> limit{MachineHelpers()};
  return limit;
}

// Helper threads that may still be started, process-wide.
std::atomic<int>& HelperBudget() {
  static std::atomic<int> budget{MachineHelpers()};
  return budget;
}

bool BorrowHelper() {
  std::atomic<int>& budget = HelperBudget();
  for (int free = budget.load(std::memory_order_relaxed); free > 0;)
    if (budget.compare_exchange_weak(free, free - 1, std::memory_order_relaxed)) return true;
  return false;
}

void ReturnHelper() {
  HelperBudget().fetch_add(1, std::memory_order_relaxed);
}

// One ForEachOnWorkers call: the items still to take, the threads running them, the first
// failure.
class Team {
 public:
  Team(uint64_t count, unsigned wanted, const std::function<void(uint64_t, unsigned)>& item)
      : count_(count), wanted_(wanted), item_(item) {}

  // The calling thread's share; then waits for the helpers and passes a failure on.
  void Run() {
    Work(0);
    std::unique_lock<std::mutex> hold(lock_);
    closed_ = true;  // no helper starts from here on, so the list below is final
    hold.unlock();
    for (std::thread& helper : helpers_) helper.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void Work(unsigned worker) {
    for (;;) {
      const uint64_t index = next_.fetch_add(1, std::memory_order_relaxed);
      if (index >= count_ || failed_.load(std::memory_order_relaxed)) return;
      // Two more each, while items remain for them: the team is up in a few steps of thread
      // start-up rather than one step per thread.
      if (index + 1 < count_) Grow(index + 2 < count_ ? 2 : 1);
      try {
        item_(index, worker);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!failure_) failure_ = std::current_exception();
        failed_.store(true, std::memory_order_relaxed);
      }
    }
  }

  // Starts up to `most` more helpers while the team is short of threads and the budget has
  // them.
  void Grow(unsigned most) {
    if (started_.load(std::memory_order_relaxed) >= wanted_) return;
    const std::lock_guard<std::mutex> hold(lock_);
    for (; most > 0; --most) {
      if (closed_ || started_.load(std::memory_order_relaxed) >= wanted_ || !BorrowHelper()) return;
      const unsigned worker = started_.fetch_add(1, std::memory_order_relaxed);
      try {
        helpers_.emplace_back([this, worker] {
          Work(worker);
          ReturnHelper();  // as soon as its part is done, for whoever asks next
        });
      } catch (...) {
        // Out of threads (or memory) for now: those running do the work.
        started_.fetch_sub(1, std::memory_order_relaxed);
        ReturnHelper();
        return;
      }
    }
  }

  const uint64_t count_;
  const unsigned wanted_;
  const std::function<void(uint64_t, unsigned)>& item_;
  std::atomic<uint64_t> next_{0};
  std::atomic<unsigned> started_{1};  // threads started, the calling one included
  std::atomic<bool> failed_{false};
  std::mutex lock_;  // guards helpers_, closed_ and failure_
  std::vector<std::thread> helpers_;
  bool closed_ = false;
  std::exception_ptr failure_;
};

}  // namespace

void LimitWorkerThreads(unsigned threads) noexcept {
  // Compared before it is narrowed: a count past the int range is no limit below the machine's.
  const int wanted = threads == 0 ? MachineHelpers()
                                  : static_cast<int>(std::min<unsigned>(
                                        static_cast<unsigned>(std::max(MachineHelpers(), 0)), threads - 1));
  // The helpers out now return to the budget as they end, so it only moves by the change.
  const int before = HelperLimit().exchange(wanted);
  HelperBudget().fetch_add(wanted - before);
}

unsigned UsableProcessorCount() noexcept {
  return SystemProcessorCount(/*through_installed_calls=*/true);
}

void ForEachOnWorkers(uint64_t count, unsigned wanted,
                      const std::function<void(uint64_t index, unsigned worker)>& item) {
  Team team(count, wanted == 0 ? 1 : wanted, item);
  team.Run();
}

}  // namespace quillon::platform
