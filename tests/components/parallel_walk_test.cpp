// The finder on several threads gives exactly what it gives on one: the same records in the
// same order, the same early end when the consumer stops or a date cannot be converted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "parallel_walk.h"
#include "quillon/find_files.h"
#include "quillon/platform/file_system_calls.h"
#include "quillon/platform/worker_threads.h"
#include "quillon/rtl/exceptions.h"
#include "support/temp_tree.h"

namespace quillon {
namespace {

using Paths = std::vector<std::string>;

// A tree of 10 x 10 folders with 20 files each, some hidden, one of them read-only, and a
// few folders the finder may not enter.
class ParallelTree : public ::testing::Test {
 protected:
  // Odd numbers become .txt and even ones .log, so each of the 100 inner folders holds ten of each
  // and a mask for one kind has to pick among mixed entries. The special entries sit in different
  // branches, so each is met at a different point of the walk.
  void SetUp() override {
    for (int a = 0; a < 10; ++a) {
      const std::string top = "t" + std::to_string(a);
      tree_.MakeDir(top);
      tree_.WriteFile(top + "/top.txt");
      for (int b = 0; b < 10; ++b) {
        const std::string folder = top + "/f" + std::to_string(b);
        tree_.MakeDir(folder);
        for (int i = 0; i < 20; ++i)
          tree_.WriteFile(folder + "/file" + std::to_string(i) + (i % 2 ? ".txt" : ".log"));
      }
    }
    tree_.WriteFile("t3/f3/.hidden.txt");
    tree_.WriteFile("t4/f4/readonly.txt", "", 0444);
    tree_.MakeDir("t5/.hidden");
    tree_.WriteFile("t5/.hidden/inside.txt");
    tree_.MakeDir("t6/f6/locked", 0);
  }

  struct Found {
    Paths paths;
    std::vector<std::string> records;  // every field of each record, as text
  };

  // Runs a new finder each time and copies everything out of it, because the records belong to the
  // finder and go with it at the end. One thread gives the reference that the tests compare with.
  // Folders are always included, so the "." and ".." entries are part of the compared order.
  Found Execute(unsigned threads, const char* mask, bool hidden) {
    TFindFiles finder(nullptr);
    finder.SetSearchDir(tree_.Root());
    finder.SetFileMask(mask);
    finder.SetHidden(hidden);
    finder.SetDirectory(true);
    finder.SetThreads(threads);
    finder.Execute();
    Found found;
    for (int32_t i = 0; i < finder.Count(); ++i) {
      const TFoundFile& f = *finder.Files()->Items(i);
      found.paths.push_back(finder.FileNames()->Strings(i));
      // The start's ".." lies outside the tree, where others may change it meanwhile.
      const std::string date = f.Name == ".." ? "" : std::to_string(f.LastWriteDate);
      // Joining the fields into one text lets a whole result be compared with a single vector
      // comparison, which also checks the order.
      found.records.push_back(f.FullName + "|" + f.Name + "|" + std::to_string(f.Size) + "|" + date + "|" +
                              std::to_string(f.ROnly) + std::to_string(f.Hidden) +
                              std::to_string(f.Directory) + std::to_string(f.Archive));
    }
    return found;
  }

  test::TempTree tree_;
};

TEST_F(ParallelTree, GivesTheSequentialResultsInTheirOrder) {
  // The masks cover everything, files only, folders only ("f1*" matches the folders named f1) and
  // no match at all, where both results must be empty.
  for (const char* mask : {"*", "*.txt", "f1*", "nothing"}) {
    for (const bool hidden : {false, true}) {
      const Found sequential = Execute(1, mask, hidden);
      for (const unsigned threads : {2u, 4u, 15u}) {
        const Found parallel = Execute(threads, mask, hidden);
        EXPECT_EQ(parallel.paths, sequential.paths) << mask << " on " << threads << " threads";
        EXPECT_EQ(parallel.records, sequential.records) << mask << " on " << threads << " threads";
      }
    }
  }
}

// Collects the paths a walk hands out.
class PathSink final : public detail::TreeWalk::Sink {
 public:
  // The same record is handed out every time and overwritten by the next entry. That is enough
  // here, since Accept keeps only the path.
  TFoundFile& NextRecord() override { return record_; }
  // The path is copied because a view need not stay valid after the call. Returning true each time
  // means that this sink never ends a walk.
  bool Accept(std::string_view path, std::string_view, TFoundFile*) override {
    paths.emplace_back(path);
    return true;
  }
  Paths paths;

 private:
  TFoundFile record_;
};

TEST_F(ParallelTree, AWalkThatBeginsAloneGivesTheSameWhereverTheWorkersJoin) {
  // This finder is never run. It only turns the two switches into the attribute bits that the walk
  // takes, and they must match the switches behind the sequential result below.
  TFindFiles finder(nullptr);
  finder.SetHidden(true);
  finder.SetDirectory(true);
  const auto attributes = static_cast<uint32_t>(finder.AttrMask());
  const Paths sequential = Execute(1, "*", true).paths;
  using std::chrono::microseconds;
  // After the first folder, somewhere along the way, and never.
  for (const microseconds alone_for : {microseconds{1}, microseconds{500}, microseconds{3'600'000'000}}) {
    for (const bool examine : {false, true}) {
      PathSink sink;
      EXPECT_TRUE(detail::ParallelWalk(attributes, "*", examine, sink).Run(tree_.Root(), 4, alone_for));
      EXPECT_EQ(sink.paths, sequential) << alone_for.count() << (examine ? " examined" : "");
    }
  }
}

TEST_F(ParallelTree, AWalkStopsWhereTheConsumerStops) {
  const Paths all = Execute(1, "*", false).paths;
  // Makes sure that the stop after 700 entries falls well inside the walk and not at its end.
  ASSERT_GT(all.size(), 2000u);
  for (const WalkDetail detail : {WalkDetail::kRecords, WalkDetail::kPathsOnly}) {
    for (const size_t stop_after : {size_t{1}, size_t{700}, all.size()}) {
      TFindFiles finder(nullptr);
      finder.SetSearchDir(tree_.Root());
      finder.SetFileMask("*");
      finder.SetDirectory(true);
      finder.SetThreads(8);
      Paths walked;
      const bool completed = finder.Walk(
          [&](const FoundEntry& entry) {
            walked.emplace_back(entry.path);
            // The entry for which the visitor returns false has already been recorded. With a stop
            // after 1, the first entry gives 1 < 1, so exactly one path is kept.
            return walked.size() < stop_after;
          },
          detail);
      // The result is false even when the stop comes at the very last entry: it tells whether the
      // visitor refused, not whether entries were left over.
      EXPECT_EQ(completed, false) << stop_after;
      EXPECT_EQ(walked, Paths(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(stop_after)))
          << stop_after;
    }
  }
}

// The clock services refuse one instant, so the entry with that time stamp ends the search.
class RefusedInstant : public platform::FileSystemCalls {
 public:
  explicit RefusedInstant(time_t refused) : refused_(refused) {}
  struct tm* LocalTime(const time_t* instant, struct tm* result) override {
    // Whole hours are compared, so 1,000,000,000 falls in hour 277,777 and every instant from
    // 999,997,200 to 1,000,000,799 is refused. A null result is how localtime_r reports failure.
    // Several threads may call this at once, which needs no lock because the refused instant does
    // not change after construction.
    if (*instant / 3600 == refused_ / 3600) return nullptr;  // the converter asks by the hour
    return FileSystemCalls::LocalTime(instant, result);
  }

 private:
  time_t refused_;
};

TEST_F(ParallelTree, ADateErrorEndsTheSearchAfterTheEntriesBeforeIt) {
  constexpr time_t kRefused = 1'000'000'000;
  // Access and write time are both set, so the entry fails whichever of the two is converted
  // first.
  tree_.SetTimes("t7/f2/file5.txt", kRefused, 0, kRefused, 0);
  RefusedInstant calls(kRefused);
  // Declared after the object it installs, so the calls are put back before that object is
  // destroyed.
  const platform::ScopedFileSystemCalls installed(calls);
  Paths kept[2];
  for (const unsigned threads : {1u, 8u}) {
    TFindFiles finder(nullptr);
    finder.SetSearchDir(tree_.Root());
    finder.SetFileMask("*");
    finder.SetThreads(threads);
    EXPECT_THROW(finder.Execute(), rtl::EConvertError) << threads;
    // Even after the exception the two lists must have the same length: an entry must not end up
    // in one of them only.
    EXPECT_EQ(finder.Count(), finder.Files()->Count());
    for (int32_t i = 0; i < finder.Count(); ++i)
      kept[threads == 1 ? 0 : 1].push_back(finder.FileNames()->Strings(i));
  }
  // Two empty lists would be equal too, so the comparison below would prove nothing without this.
  EXPECT_FALSE(kept[0].empty());
  EXPECT_EQ(kept[1], kept[0]);
}

// A folder of 2,000 files (some read-only, one hidden) with subfolders among them, next to a
// small one: its entries are examined in parts, on several threads.
class LargeFolder : public ParallelTree {
 protected:
  // Replaces the base tree instead of adding to it. Subfolders are made at 0, 500, 1000 and 1500,
  // between the files, so the folder's listing mixes both kinds. Every seventh file is read-only
  // and every third is a .log file.
  void SetUp() override {
    tree_.MakeDir("big");
    for (int i = 0; i < 2000; ++i) {
      tree_.WriteFile("big/file" + std::to_string(i) + (i % 3 != 0 ? ".txt" : ".log"), "",
                      i % 7 == 0 ? 0444 : 0644);
      if (i % 500 != 0) continue;
      const std::string sub = "big/sub" + std::to_string(i);
      tree_.MakeDir(sub);
      for (int j = 0; j < 30; ++j) tree_.WriteFile(sub + "/inner" + std::to_string(j) + ".txt");
    }
    tree_.WriteFile("big/.hidden.txt");
    tree_.MakeDir("small");
    tree_.WriteFile("small/last.txt");
  }
};

TEST_F(LargeFolder, ItsPartsComeInListingOrderBeforeItsSubfolders) {
  for (const char* mask : {"*", "*.txt"}) {
    for (const bool hidden : {false, true}) {
      const Found sequential = Execute(1, mask, hidden);
      // Even "*.txt" passes this: 1,333 files in the big folder, 120 in its four subfolders and
      // one in the small folder make 1,454.
      ASSERT_GT(sequential.paths.size(), 1000u);
      for (const unsigned threads : {2u, 8u}) {
        const Found parallel = Execute(threads, mask, hidden);
        EXPECT_EQ(parallel.paths, sequential.paths) << mask << " on " << threads << " threads";
        EXPECT_EQ(parallel.records, sequential.records) << mask << " on " << threads << " threads";
      }
    }
  }
}

TEST_F(LargeFolder, ADateErrorInALaterPartEndsTheSearchAfterTheEntriesBeforeIt) {
  // The entry listed 1,500th, well past those examined while the folder is listed.
  const Paths all = Execute(1, "*", false).paths;
  // Index 1500 is used below, so at least 1,501 entries are needed.
  ASSERT_GT(all.size(), 1500u);
  constexpr time_t kRefused = 1'000'000'000;
  // The entry at index 1500 fails to convert, so exactly the entries 0 to 1499 must be kept.
  tree_.SetTimes(all[1500].substr(tree_.Root().size() + 1), kRefused, 0, kRefused, 0);
  RefusedInstant calls(kRefused);
  const platform::ScopedFileSystemCalls installed(calls);
  for (const unsigned threads : {1u, 8u}) {
    TFindFiles finder(nullptr);
    finder.SetSearchDir(tree_.Root());
    finder.SetFileMask("*");
    // Must match the setting in Execute, or the positions would not line up with those in the list
    // taken above.
    finder.SetDirectory(true);
    finder.SetThreads(threads);
    EXPECT_THROW(finder.Execute(), rtl::EConvertError) << threads;
    Paths kept;
    for (int32_t i = 0; i < finder.Count(); ++i) kept.push_back(finder.FileNames()->Strings(i));
    EXPECT_EQ(kept, Paths(all.begin(), all.begin() + 1500)) << threads;
  }
}

// A tree four levels deep, uneven, with hidden and unreadable folders at several levels:
// walked with units that give away their rest at every step, as when the workers are always
// short of units, so that parts of one unit's walk are handed out from several threads.
class GivenAwayTree : public ParallelTree {
 protected:
  // The branches differ in size: a0, a1 and a2 have 4, 5 and 6 middle folders, and each of these
  // has (m + a) % 4 leaves. For a2/m1 that is 3, so the l0 that later receives the locked folder
  // exists, while a2/m2 has none.
  void SetUp() override {
    for (int a = 0; a < 3; ++a) {
      const std::string top = "a" + std::to_string(a);
      tree_.MakeDir(top);
      tree_.WriteFile(top + "/top.txt");
      for (int m = 0; m < 4 + a; ++m) {
        const std::string middle = top + "/m" + std::to_string(m);
        tree_.MakeDir(middle);
        for (int i = 0; i < 3; ++i) tree_.WriteFile(middle + "/file" + std::to_string(i) + ".txt");
        for (int l = 0; l < (m + a) % 4; ++l) {
          const std::string leaf = middle + "/l" + std::to_string(l);
          tree_.MakeDir(leaf);
          tree_.MakeDir(leaf + "/deep");
          tree_.WriteFile(leaf + "/deep/bottom.log");
          for (int i = 0; i < 4; ++i) tree_.WriteFile(leaf + "/file" + std::to_string(i) + ".log");
        }
      }
    }
    tree_.MakeDir("a1/m2/.hidden");
    tree_.WriteFile("a1/m2/.hidden/inside.txt");
    tree_.MakeDir("a2/m1/l0/locked", 0);
  }

  // Puts itself in place as the walk's probe for as long as it lives. The probe is one setting
  // shared by all walks, so two of these must not overlap, and one must outlive the walk it
  // steers.
  class Giving final : public detail::ParallelWalk::Probe {
   public:
    explicit Giving(Probe::Giving gives) : gives_(gives) { detail::ParallelWalk::SetProbe(this); }
    // Clears the pointer, so no later walk calls an object that is gone.
    ~Giving() override { detail::ParallelWalk::SetProbe(nullptr); }
    void Held(size_t) override {}
    void WorkerWaits() override {}
    Probe::Giving Gives() const override { return gives_; }

   private:
    Probe::Giving gives_;
  };
  static constexpr detail::ParallelWalk::Probe::Giving kModes[] = {
      detail::ParallelWalk::Probe::Giving::kShallowest, detail::ParallelWalk::Probe::Giving::kEverything};
};

TEST_F(GivenAwayTree, GivesTheSequentialResultsInTheirOrder) {
  for (const char* mask : {"*", "*.log"}) {
    for (const bool hidden : {false, true}) {
      // Taken before a probe is installed, so the reference comes from an ordinary walk on one
      // thread.
      const Found sequential = Execute(1, mask, hidden);
      // Guards against comparing almost nothing: "*.log" alone finds 120 files, five in each of
      // the 24 leaves.
      ASSERT_GT(sequential.paths.size(), 20u);
      for (const auto mode : kModes) {
        const Giving giving(mode);
        for (const unsigned threads : {2u, 8u}) {
          const Found parallel = Execute(threads, mask, hidden);
          EXPECT_EQ(parallel.paths, sequential.paths) << mask << " on " << threads << " threads";
          EXPECT_EQ(parallel.records, sequential.records) << mask << " on " << threads << " threads";
          // Walk is tested beside Execute because it hands entries to a visitor instead of storing
          // them, and it must keep the same order.
          TFindFiles finder(nullptr);
          finder.SetSearchDir(tree_.Root());
          finder.SetFileMask(mask);
          finder.SetHidden(hidden);
          finder.SetDirectory(true);
          finder.SetThreads(threads);
          Paths walked;
          EXPECT_TRUE(finder.Walk([&](const FoundEntry& entry) {
            walked.emplace_back(entry.path);
            return true;
          }));
          EXPECT_EQ(walked, sequential.paths) << mask << " walked on " << threads << " threads";
        }
      }
    }
  }
}

TEST_F(GivenAwayTree, AStopOrADateErrorEndsTheWalkWhereTheSequentialOneEnds) {
  const Paths all = Execute(1, "*", false).paths;
  // A file about halfway (a folder's time stamp would show in its "." too).
  size_t stop_after = all.size() / 2;
  while (all[stop_after].back() != 'g') ++stop_after;
  constexpr time_t kRefused = 1'000'000'000;
  // The index was moved forward to a name ending in "g", which in this tree is a .log file. Its
  // time stamp is the refused one, so stopping by count and failing by date must both end after
  // the same stop_after entries.
  tree_.SetTimes(all[stop_after].substr(tree_.Root().size() + 1), kRefused, 0, kRefused, 0);
  for (const auto mode : kModes) {
    const Giving giving(mode);
    TFindFiles finder(nullptr);
    finder.SetSearchDir(tree_.Root());
    finder.SetFileMask("*");
    finder.SetDirectory(true);
    finder.SetThreads(8);
    Paths walked;
    // Runs before the refusing clock is installed, so only the visitor's answer can end this walk.
    EXPECT_FALSE(finder.Walk([&](const FoundEntry& entry) {
      walked.emplace_back(entry.path);
      return walked.size() < stop_after;
    }));
    EXPECT_EQ(walked, Paths(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(stop_after)));

    RefusedInstant calls(kRefused);
    // From here on the marked entry cannot be converted, and Execute must throw after keeping what
    // the visitor was given above.
    const platform::ScopedFileSystemCalls installed(calls);
    EXPECT_THROW(finder.Execute(), rtl::EConvertError);
    Paths kept;
    for (int32_t i = 0; i < finder.Count(); ++i) kept.push_back(finder.FileNames()->Strings(i));
    EXPECT_EQ(kept, Paths(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(stop_after)));
  }
}

// Watches the walk's buffers; the first worker held back by the budget releases the visitor.
class BufferProbe final : public detail::ParallelWalk::Probe {
 public:
  static constexpr size_t kPerThread = 512;

  // Keeps the largest number of entries reported at any moment. The lock is needed because the
  // walk's threads report here while the test may be reading.
  void Held(size_t entries) override {
    std::lock_guard<std::mutex> hold(lock_);
    peak_ = std::max(peak_, entries);
  }
  void WorkerWaits() override {
    std::lock_guard<std::mutex> hold(lock_);
    // The flag is never reset, so a worker that was held back before the visitor began to wait
    // still counts.
    held_back_ = true;
    changed_.notify_all();
  }
  // A small share makes the budget 1,024 entries for two threads, far below the 4,800 in the tree,
  // so a worker is sure to reach it.
  size_t BufferedPerThread() const override { return kPerThread; }

  void AwaitHeldBack() {
    std::unique_lock<std::mutex> hold(lock_);
    // The condition is tested before sleeping and after each wake-up, so an early notification is
    // not missed and a spurious one does no harm.
    changed_.wait(hold, [&] { return held_back_; });
  }
  size_t Peak() {
    std::lock_guard<std::mutex> hold(lock_);
    return peak_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool held_back_ = false;
  size_t peak_ = 0;
};

TEST(ParallelWalkBuffers, ASlowConsumerHoldsTheWorkersAtTheBudget) {
  // With no worker running, nothing would ever be held back, and the visitor would wait at its
  // first entry without end.
  if (platform::UsableProcessorCount() < 2) GTEST_SKIP() << "needs a second processor for the worker";
  test::TempTree tree;
  // Six folders of 600 files give 3,600 entries, and the nested ones below add 4 x 5 x 60 = 1,200,
  // which makes the 4,800 checked later.
  for (int d = 0; d < 6; ++d) {
    const std::string folder = "d" + std::to_string(d);
    tree.MakeDir(folder);
    for (int i = 0; i < 600; ++i) tree.WriteFile(folder + "/file" + std::to_string(i));
  }
  // And folders with subfolders, whose units give away what they have yet to enter once the
  // buffers fill.
  for (int n = 0; n < 4; ++n) {
    tree.MakeDir("n" + std::to_string(n));
    for (int d = 0; d < 5; ++d) {
      const std::string folder = "n" + std::to_string(n) + "/s" + std::to_string(d);
      tree.MakeDir(folder);
      for (int i = 0; i < 60; ++i) tree.WriteFile(folder + "/file" + std::to_string(i));
    }
  }
  // Calls `first` inside the visitor, before the first path is stored. Blocking there stops the
  // consumer while the workers go on filling the buffers.
  const auto walk = [&](unsigned threads, const std::function<void()>& first) {
    TFindFiles finder(nullptr);
    finder.SetSearchDir(tree.Root());
    finder.SetFileMask("*");
    finder.SetThreads(threads);
    Paths walked;
    EXPECT_TRUE(finder.Walk(
        [&](const FoundEntry& entry) {
          if (walked.empty()) first();
          walked.emplace_back(entry.path);
          return true;
        },
        WalkDetail::kPathsOnly));
    return walked;
  };
  const Paths sequential = walk(1, [] {});
  ASSERT_EQ(sequential.size(), 4800u);

  BufferProbe probe;
  detail::ParallelWalk::SetProbe(&probe);
  // The visitor stops at the first entry until a worker has filled the budget and waits.
  const Paths parallel = walk(2, [&] { probe.AwaitHeldBack(); });
  // Read while the probe is still installed, because the budget depends on the share that the
  // probe gives per thread.
  const size_t budget = detail::ParallelWalk::BudgetAhead(2);
  // Removed before the checks, and before the probe, a local object, goes out of scope.
  detail::ParallelWalk::SetProbe(nullptr);
  EXPECT_EQ(budget, 2 * BufferProbe::kPerThread);
  EXPECT_EQ(parallel, sequential);
  // A peak of zero would meet the limit below without showing that the buffers were watched at
  // all.
  EXPECT_GT(probe.Peak(), 0u);
  EXPECT_LE(probe.Peak(), budget);
}

}  // namespace
}  // namespace quillon
