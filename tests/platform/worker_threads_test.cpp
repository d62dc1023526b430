// Running work on helper threads: every index once, the budget never exceeded even when
// parallel work starts more parallel work, and a failure passed back after all have ended.
#include "quillon/platform/worker_threads.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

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

TEST(RunOnWorkers, GivesEachThreadItsOwnIndexAndTheCallerZero) {
  std::mutex lock;
  std::set<unsigned> indexes;
  std::thread::id caller_thread;
  const unsigned ran = RunOnWorkers(4, [&](unsigned index) {
    const std::lock_guard<std::mutex> hold(lock);
    indexes.insert(index);
    if (index == 0) caller_thread = std::this_thread::get_id();
  });
  EXPECT_GE(ran, 1u);
  EXPECT_LE(ran, std::min(4u, UsableProcessorCount()));
  EXPECT_EQ(indexes.size(), ran);
  EXPECT_EQ(*indexes.rbegin(), ran - 1);
  EXPECT_EQ(caller_thread, std::this_thread::get_id());
  EXPECT_EQ(RunOnWorkers(1, [](unsigned index) { EXPECT_EQ(index, 0u); }), 1u);
  EXPECT_EQ(RunOnWorkers(0, [](unsigned index) { EXPECT_EQ(index, 0u); }), 1u);
}

// Counts the threads inside a body at once, whatever the nesting.
class ThreadsInside {
 public:
  void Enter() {
    if (depth_++ > 0) return;
    const int now = ++inside_;
    for (int seen = most_.load(); now > seen && !most_.compare_exchange_weak(seen, now);) {
    }
  }
  void Leave() {
    if (--depth_ == 0) --inside_;
  }
  int Most() const { return most_.load(); }

 private:
  static thread_local int depth_;
  std::atomic<int> inside_{0}, most_{0};
};
thread_local int ThreadsInside::depth_ = 0;

TEST(RunOnWorkers, NestedWorkStaysWithinTheProcessors) {
  ThreadsInside threads;
  std::atomic<int> inner_runs{0};
  RunOnWorkers(64, [&](unsigned) {
    threads.Enter();
    for (int round = 0; round < 20; ++round) {
      RunOnWorkers(64, [&](unsigned) {
        threads.Enter();
        ++inner_runs;
        threads.Leave();
      });
    }
    threads.Leave();
  });
  EXPECT_GE(inner_runs.load(), 20);
  EXPECT_LE(threads.Most(), static_cast<int>(UsableProcessorCount()));
  // Everything borrowed was given back: a later call may use every processor again.
  EXPECT_EQ(RunOnWorkers(UsableProcessorCount(), [](unsigned) {}), UsableProcessorCount());
}

TEST(RunOnWorkers, PassesTheFirstFailureBackAfterEveryThreadEnded) {
  std::atomic<int> finished{0};
  EXPECT_THROW(RunOnWorkers(4,
                            [&](unsigned index) {
                              if (index == 0) throw std::runtime_error("failed");
                              ++finished;
                            }),
               std::runtime_error);
  EXPECT_EQ(RunOnWorkers(4, [&](unsigned) {}), std::min(4u, UsableProcessorCount()));
}

}  // namespace
}  // namespace quillon::platform
