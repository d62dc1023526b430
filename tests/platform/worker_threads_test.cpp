// Running work items on helper threads: every item once, the budget never exceeded even
// when parallel work starts more parallel work, helpers taken as they come free, and a
// failure passed back after all have ended.
#include "quillon/platform/worker_threads.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "quillon/platform/file_system_calls.h"

namespace quillon::platform {
namespace {

TEST(UsableProcessorCount, IsAtLeastOneAndAtMostTheOnlineProcessors) {
  EXPECT_GE(UsableProcessorCount(), 1u);
  if (std::thread::hardware_concurrency() > 0) {
    EXPECT_LE(UsableProcessorCount(), std::thread::hardware_concurrency());
  }
}

TEST(UsableProcessorCount, FollowsTheAffinityMask) {
  struct OneProcessor : FileSystemCalls {
    int SchedGetAffinity(size_t, cpu_set_t* result) override {
      CPU_ZERO(result);
      CPU_SET(3, result);
      return 0;
    }
  } one;
  struct Failing : FileSystemCalls {
    int SchedGetAffinity(size_t, cpu_set_t*) override {
      errno = EINVAL;
      return -1;
    }
  } failing;
  {
    const ScopedFileSystemCalls use(one);
    EXPECT_EQ(UsableProcessorCount(), 1u);
  }
  const ScopedFileSystemCalls use(failing);
  EXPECT_GE(UsableProcessorCount(), 1u);  // what the system says is online
}

TEST(ForEachOnWorkers, RunsEveryItemOnceAndTellsTheWorkersApart) {
  for (const uint64_t count : {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{1000}}) {
    std::vector<std::atomic<int>> runs(count);
    std::mutex lock;
    std::set<unsigned> workers;
    std::set<std::thread::id> threads;
    std::map<unsigned, std::thread::id> thread_of;
    bool consistent = true;
    ForEachOnWorkers(count, 4, [&](uint64_t index, unsigned worker) {
      ++runs[index];
      const std::lock_guard<std::mutex> hold(lock);
      const auto [at, added] = thread_of.emplace(worker, std::this_thread::get_id());
      consistent &= at->second == std::this_thread::get_id();
      workers.insert(worker);
      threads.insert(std::this_thread::get_id());
    });
    for (uint64_t i = 0; i < count; ++i) EXPECT_EQ(runs[i], 1) << "item " << i << " of " << count;
    EXPECT_TRUE(consistent) << "a worker number moved between threads";
    EXPECT_EQ(workers.size(), threads.size());
    EXPECT_LE(threads.size(), std::min(4u, UsableProcessorCount()));
    if (!workers.empty()) {
      EXPECT_LT(*workers.rbegin(), 4u);
    }
    if (thread_of.count(0)) {
      EXPECT_EQ(thread_of[0], std::this_thread::get_id()) << "worker 0 is the calling thread";
    }
  }
  ForEachOnWorkers(3, 0, [](uint64_t, unsigned worker) { EXPECT_EQ(worker, 0u); });
}

// Counts the threads inside an item at once, whatever the nesting.
class ThreadsInside {
 public:
  void Enter() {
    if (depth++ > 0) return;
    const int now = ++inside_;
    for (int seen = most_.load(); now > seen && !most_.compare_exchange_weak(seen, now);) {
    }
  }
  void Leave() {
    if (--depth == 0) --inside_;
  }
  int Most() const { return most_.load(); }

 private:
  static thread_local int depth;
  std::atomic<int> inside_{0}, most_{0};
};
thread_local int ThreadsInside::depth = 0;

TEST(ForEachOnWorkers, NestedWorkStaysWithinTheProcessors) {
  ThreadsInside threads;
  std::atomic<int> inner_items{0};
  ForEachOnWorkers(64, 64, [&](uint64_t, unsigned) {
    threads.Enter();
    ForEachOnWorkers(20, 64, [&](uint64_t, unsigned) {
      threads.Enter();
      ++inner_items;
      threads.Leave();
    });
    threads.Leave();
  });
  EXPECT_EQ(inner_items.load(), 64 * 20);
  EXPECT_LE(threads.Most(), static_cast<int>(UsableProcessorCount()));
}

// A program's limit holds for all its parallel work, nested too, and can be lifted again.
TEST(ForEachOnWorkers, AProgramsLimitHoldsForAllItsWork) {
  for (const unsigned limit : {1u, 2u}) {
    SCOPED_TRACE(limit);
    LimitWorkerThreads(limit);
    ThreadsInside threads;
    ForEachOnWorkers(16, 16, [&](uint64_t, unsigned) {
      threads.Enter();
      ForEachOnWorkers(8, 16, [&](uint64_t, unsigned) {
        threads.Enter();
        threads.Leave();
      });
      threads.Leave();
    });
    EXPECT_LE(threads.Most(), static_cast<int>(limit));
  }
  // A limit beyond the machine's processors holds the work to those, as no limit does.
  LimitWorkerThreads(std::numeric_limits<unsigned>::max());
  if (UsableProcessorCount() < 2) return LimitWorkerThreads(0);
  std::mutex lock;
  std::set<std::thread::id> seen;
  // Items that wait for a second thread show that helpers are lent again.
  std::atomic<int> arrived{0};
  ForEachOnWorkers(2, 2, [&](uint64_t, unsigned) {
    ++arrived;
    for (int spins = 0; arrived.load() < 2 && spins < 100000000; ++spins) std::this_thread::yield();
    const std::lock_guard<std::mutex> hold(lock);
    seen.insert(std::this_thread::get_id());
  });
  LimitWorkerThreads(0);
  EXPECT_EQ(seen.size(), 2u);
}

// Work that begins while the budget is spent takes the helpers that come free later.
TEST(ForEachOnWorkers, TakesHelpersThatComeFreeWhileItRuns) {
  const unsigned all = UsableProcessorCount();
  if (all < 2) GTEST_SKIP() << "one processor: no helpers to lend";
  std::mutex lock;
  std::condition_variable changed;
  std::set<std::thread::id> first_threads, second_threads;
  bool release = false, first_done = false;
  // The first work holds every helper of the budget until it is released.
  std::thread first([&] {
    ForEachOnWorkers(all, all, [&](uint64_t, unsigned) {
      std::unique_lock<std::mutex> hold(lock);
      first_threads.insert(std::this_thread::get_id());
      changed.notify_all();
      changed.wait(hold, [&] { return release; });
    });
    const std::lock_guard<std::mutex> hold(lock);
    first_done = true;
    changed.notify_all();
  });
  {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return first_threads.size() == all; });
  }
  // The second work starts with no helper to be had; its first item lets the first work
  // end, and its later items must find a helper at their side.
  ForEachOnWorkers(1000, 2, [&](uint64_t index, unsigned) {
    std::unique_lock<std::mutex> hold(lock);
    second_threads.insert(std::this_thread::get_id());
    changed.notify_all();
    if (index == 0) {
      release = true;
      changed.notify_all();
      changed.wait(hold, [&] { return first_done; });
    } else {
      // Were no helper to come, this would wait until the test's time limit.
      changed.wait(hold, [&] { return second_threads.size() > 1; });
    }
  });
  first.join();
  EXPECT_EQ(second_threads.size(), 2u);
}

// Tells when the thread that watches it ends (one per thread): a helper ends after its last
// item, its last look at the team's failure and the return of its place in the budget.
class ThreadEnd {
 public:
  void Watch() { thread_local const Watcher watcher(*this); }
  void Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return ended_; });
  }
  bool Ended() {
    const std::lock_guard<std::mutex> hold(lock_);
    return ended_;
  }

 private:
  struct Watcher {
    explicit Watcher(ThreadEnd& watched) : end(watched) {}
    ~Watcher() {
      const std::lock_guard<std::mutex> hold(end.lock_);
      end.ended_ = true;
      end.changed_.notify_all();
    }
    ThreadEnd& end;
  };
  std::mutex lock_;
  std::condition_variable changed_;
  bool ended_ = false;
};

TEST(ForEachOnWorkers, StopsAtTheFirstFailureAndPassesItBackAfterEveryThreadEnded) {
  if (UsableProcessorCount() >= 2) {
    // The calling thread always takes item 0, so item 1 falls to the helper. The calling
    // thread's item waits until that helper has failed and ended; after it, nothing more
    // may start on either thread.
    ThreadEnd helper_end;
    std::atomic<int> ran{0};
    try {
      ForEachOnWorkers(100'000, 2, [&](uint64_t index, unsigned worker) {
        ++ran;
        if (index == 0) {
          helper_end.Wait();
        } else if (index == 1) {
          EXPECT_EQ(worker, 1u);
          helper_end.Watch();
          throw std::runtime_error("item 1");
        }
      });
      ADD_FAILURE() << "the failure was not passed back";
    } catch (const std::runtime_error& failure) {
      EXPECT_STREQ(failure.what(), "item 1");
    }
    EXPECT_EQ(ran.load(), 2);
  }

  // Items that all fail: whichever threads take them, each stops after its first, and the
  // failure comes back once every helper has ended.
  std::atomic<int> tried{0};
  ThreadEnd ends[4];
  std::atomic<bool> on_helper[4] = {};
  try {
    ForEachOnWorkers(100'000, 4, [&](uint64_t, unsigned worker) {
      ++tried;
      if (worker > 0) {
        on_helper[worker] = true;
        ends[worker].Watch();
      }
      throw std::runtime_error("failed");
    });
    ADD_FAILURE() << "the failure was not passed back";
  } catch (const std::runtime_error&) {
    for (unsigned worker = 1; worker < 4; ++worker) {
      if (on_helper[worker]) {
        EXPECT_TRUE(ends[worker].Ended()) << "helper " << worker << " still running";
      }
    }
  }
  EXPECT_GE(tried.load(), 1);
  EXPECT_LE(tried.load(), 4);

  // Everything borrowed was given back: a later call has every processor at once again.
  // (Were a helper missing, the items would wait here until the test's time limit.)
  const unsigned all = UsableProcessorCount();
  std::mutex lock;
  std::condition_variable changed;
  std::set<std::thread::id> threads;
  ForEachOnWorkers(all, all, [&](uint64_t, unsigned) {
    std::unique_lock<std::mutex> hold(lock);
    threads.insert(std::this_thread::get_id());
    changed.notify_all();
    changed.wait(hold, [&] { return threads.size() == all; });
  });
  EXPECT_EQ(threads.size(), all);
}

}  // namespace
}  // namespace quillon::platform
