// The finder over what only a POSIX system has: links, FIFOs and sockets in a real tree, the
// entries examined through the system-call seam, and a bind mount that leads back into the tree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/openat2.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "quillon/find_files.h"
#include "quillon/platform/file_system_calls.h"
#include "quillon/rtl/strings.h"
#include "support/finder_helpers.h"
#include "support/reference_walk.h"
#include "support/temp_tree.h"
#include "support/time_zone.h"

namespace quillon {
namespace {

using test::FoundEntries;
using test::TempTree;
using namespace test::finder;

// A tree with every kind of entry the POSIX listing reports.
class RealTree : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.WriteFile("a.txt", "hello");
    tree_.WriteFile("readonly.txt", "", 0444);
    tree_.WriteFile(".hidden.txt");
    tree_.WriteFile("notes.md");
    tree_.MakeDir("sub");
    tree_.WriteFile("sub/b.txt");
    tree_.MakeDir("sub/deeper");
    tree_.WriteFile("sub/deeper/c.TXT");
    tree_.MakeDir("sub.txt");
    tree_.WriteFile("sub.txt/d.txt");
    tree_.MakeDir(".hidden");
    tree_.WriteFile(".hidden/e.txt");
    tree_.Symlink("link.txt", "a.txt");
    tree_.Symlink("dirlink", "sub");
    tree_.Fifo("fifo.txt");
    tree_.Socket("sock.txt");
    root_ = tree_.Root() + "/";
  }
  TempTree tree_;
  std::string root_;
};

TEST_F(RealTree, GivesExactlyWhatTheLiteralAlgorithmGives) {
  const Switches settings[] = {{},
                               {true, false, false, false},
                               {false, true, false, false},
                               {false, false, false, true},
                               {true, true, true, true}};
  for (const char* mask : {"*.*", "*.txt", "?.txt", "sub*", "readonly.txt", ""}) {
    for (const Switches& s : settings) {
      TFindFiles finder(nullptr);
      Configure(finder, tree_.Root(), mask, s);
      finder.Execute();
      FoundEntries found;
      for (int32_t i = 0; i < finder.Count(); ++i) {
        const TFoundFile& f = *finder.Files()->Items(i);
        const uint32_t attributes = (f.ROnly ? 0x01u : 0) | (f.Hidden ? 0x02u : 0) | (f.SysFile ? 0x04u : 0) |
                                    (f.VolumeId ? 0x08u : 0) | (f.Directory ? 0x10u : 0) |
                                    (f.Archive ? 0x20u : 0);
        found.emplace_back(f.FullName, attributes);
      }
      FoundEntries expected;
      test::ReferenceFind(tree_.Root(), mask, finder.AttrMask(), expected);
      EXPECT_EQ(found, expected) << "mask '" << mask << "' mask bits " << finder.AttrMask();
    }
  }
}

// Counts the entries examined (statx), leaving every call to the system.
class CountingCalls : public platform::FileSystemCalls {
 public:
  int examined = 0;
  int Statx(int dir_fd, const char* path, int flags, unsigned mask, struct statx* result) override {
    ++examined;
    return FileSystemCalls::Statx(dir_fd, path, flags, mask, result);
  }
};

TEST_F(RealTree, WalkHandsOutWhatExecuteFindsInItsOrderAndStopsAtOnce) {
  // Every setting of the four switches: the listing alone decides as examining would.
  std::vector<Switches> settings;
  for (int bits = 0; bits < 16; ++bits)
    settings.push_back({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0});
  for (const char* mask : {"*.*", "*.txt", "sub*"}) {
    for (const Switches& s : settings) {
      TFindFiles finder(nullptr);
      Configure(finder, tree_.Root(), mask, s);
      finder.Execute();
      const Paths executed = Results(finder);
      Paths walked;
      Paths paths_only;
      EXPECT_TRUE(finder.Walk([&](const FoundEntry& entry) {
        const TFoundFile& kept = *finder.Files()->Items(static_cast<int32_t>(walked.size()));
        EXPECT_EQ(entry.record->FullName, kept.FullName);
        EXPECT_EQ(entry.record->ROnly, kept.ROnly);
        EXPECT_EQ(entry.record->Size, kept.Size);
        if (kept.Name != "..") {  // the start's ".." lies outside the tree, which others change
          EXPECT_EQ(entry.record->LastWriteDate, kept.LastWriteDate);
        }
        EXPECT_EQ(entry.name, kept.Name);
        walked.emplace_back(entry.path);
        return true;
      }));
      CountingCalls calls;
      {
        const platform::ScopedFileSystemCalls installed(calls);
        EXPECT_TRUE(finder.Walk(
            [&](const FoundEntry& entry) {
              EXPECT_EQ(entry.record, nullptr);
              paths_only.emplace_back(entry.path);
              return true;
            },
            WalkDetail::kPathsOnly));
      }
      EXPECT_EQ(walked, executed) << mask;
      EXPECT_EQ(paths_only, executed) << mask;  // read-only files too, without examining them
      EXPECT_EQ(calls.examined, 0) << mask;
      // And so on several threads.
      Paths parallel;
      finder.SetThreads(4);
      EXPECT_TRUE(finder.Walk(
          [&](const FoundEntry& entry) {
            parallel.emplace_back(entry.path);
            return true;
          },
          WalkDetail::kPathsOnly));
      finder.SetThreads(0);
      EXPECT_EQ(parallel, executed) << mask;
      // Stopped after the second entry: nothing more is handed out.
      Paths first_two;
      EXPECT_EQ(finder.Walk([&](const FoundEntry& entry) {
        first_two.emplace_back(entry.path);
        return first_two.size() < 2;
      }),
                executed.size() < 2);
      EXPECT_EQ(first_two, Paths(executed.begin(), executed.begin() + std::min<size_t>(2, executed.size())));
    }
  }
}

TEST_F(RealTree, FindsPlainAndReadOnlyFilesAndEntersPlainFoldersOnly) {
  auto sorted = [](Paths p) {
    std::sort(p.begin(), p.end());
    return p;
  };
  EXPECT_EQ(sorted(Relative(Find(tree_.Root(), "*.txt"), root_)),
            (Paths{"a.txt", "readonly.txt", "sub.txt/d.txt", "sub/b.txt", "sub/deeper/c.TXT"}));
  // Hidden files come with fsHidden, but a hidden folder is still not entered.
  EXPECT_EQ(
      sorted(Relative(Find(tree_.Root(), "*.txt", {.hidden = true}), root_)),
      (Paths{".hidden.txt", "a.txt", "readonly.txt", "sub.txt/d.txt", "sub/b.txt", "sub/deeper/c.TXT"}));
  // With fsHidden and fsDirectory a hidden folder is recorded, still not entered.
  const Paths both = Relative(Find(tree_.Root(), ".hidden*", {.hidden = true, .directory = true}), root_);
  EXPECT_EQ(sorted(both), (Paths{".hidden", ".hidden.txt"}));
  // Devices, FIFOs and sockets come with fsSysFiles; links never do.
  EXPECT_EQ(sorted(Relative(Find(tree_.Root(), "*o*.txt", {.system = true}), root_)),
            (Paths{"fifo.txt", "readonly.txt", "sock.txt"}));
  EXPECT_EQ(Find(tree_.Root(), "link*", {true, true, true, true}), Paths{});
}

TEST_F(RealTree, RecordsFoldersAndTheirDotEntriesWithFsDirectory) {
  const Paths found = Relative(Find(tree_.Path("sub"), "*.*", {.directory = true}), root_);
  auto has = [&](const std::string& p) { return std::find(found.begin(), found.end(), p) != found.end(); };
  EXPECT_TRUE(has("sub/.") && has("sub/..") && has("sub/deeper") && has("sub/deeper/.") &&
              has("sub/deeper/.."));
  TFindFiles finder(nullptr);
  Configure(finder, tree_.Path("sub"), "deeper", {.directory = true});
  finder.Execute();
  ASSERT_EQ(finder.Count(), 1);
  EXPECT_TRUE(finder.Files()->Items(0)->Directory);
  EXPECT_EQ(finder.Files()->Items(0)->Size, 0);
}

TEST_F(RealTree, StartsTheSameWithOrWithoutATrailingSlash) {
  EXPECT_EQ(Find(tree_.Root(), "*.*"), Find(tree_.Root() + "/", "*.*"));
  const Paths found = Find(tree_.Root() + "/", "a.txt");
  EXPECT_EQ(found, Paths{tree_.Root() + "/a.txt"});
}

TEST_F(RealTree, FillsEachRecordFromItsEntry) {
  test::ScopedTimeZone zone(test::kCentralEurope);
  tree_.SparseFile("big.bin", int64_t{5} << 30);
  tree_.SetTimes("big.bin", 1'704'067'200, 0, 1'720'000'000, 500'000'000);  // January access, July write
  tree_.WriteFile("sub/ro.bin", "", 0444);
  TFindFiles finder(nullptr);
  Configure(finder, tree_.Root(), "*.bin");
  finder.Execute();
  ASSERT_EQ(finder.Count(), 2);
  const TFoundFile& big = *finder.Files()->Items(0);
  EXPECT_EQ(big.Name, "big.bin");
  EXPECT_EQ(big.FullName, tree_.Root() + "/big.bin");
  EXPECT_EQ(big.ShortName, "");
  EXPECT_EQ(big.Size, 5'368'709'120);
  // Local time by the rules of each instant: +1 h in January, +2 h in July.
  EXPECT_EQ(big.LastAccessDate, rtl::EncodeDate(2024, 1, 1) + rtl::EncodeTime(1, 0, 0, 0));
  EXPECT_EQ(big.LastWriteDate, rtl::EncodeDate(2024, 7, 3) + rtl::EncodeTime(11, 46, 40, 500));
  EXPECT_GT(big.CreationDate, rtl::EncodeDate(2020, 1, 1));
  EXPECT_TRUE(big.Archive);
  EXPECT_FALSE(big.ROnly || big.Hidden || big.SysFile || big.VolumeId || big.Directory || big.Compressed ||
               big.Temporary);
  const TFoundFile& ro = *finder.Files()->Items(1);
  EXPECT_TRUE(ro.ROnly && ro.Archive);
}

TEST_F(RealTree, RunningTwiceGivesEqualListsAndWritingTheListsKeepsThemConsistent) {
  TFindFiles finder(nullptr);
  Configure(finder, tree_.Root(), "*.*", {true, true, true, true});
  finder.Execute();
  const Paths first = Results(finder);
  finder.Execute();
  EXPECT_EQ(Results(finder), first);

  // Writing Files with the finder's own list keeps the results.
  finder.SetFiles(finder.Files());
  EXPECT_EQ(finder.Files()->Count(), finder.Count());
  TFoundFileList other;
  other.Add(std::make_unique<TFoundFile>());
  finder.SetFiles(&other);
  EXPECT_EQ(finder.Files()->Count(), 1);
  EXPECT_NE(finder.Files()->Items(0), other.Items(0));

  // A FileNames list handed over is filled from then on; with none, Execute makes one.
  auto names = std::make_unique<rtl::TStringList>();
  names->Add("stale");
  rtl::TStringList* given = names.get();
  finder.SetFileNames(std::move(names));
  finder.Execute();
  EXPECT_EQ(finder.FileNames(), given);
  EXPECT_EQ(Results(finder), first);
  finder.SetFileNames(nullptr);
  finder.Execute();
  ASSERT_NE(finder.FileNames(), nullptr);
  EXPECT_EQ(Results(finder), first);
}

// A real bind mount that makes the tree lead back into itself, made in a mount namespace of a
// child process, so nothing outside the test ever sees it. Skipped where namespaces or
// mounts are not allowed.
TEST(TFindFiles, ABindMountLoopEndsAfterOneLevel) {
  TempTree tree;
  tree.MakeDir("a");
  tree.WriteFile("a/f");
  tree.MakeDir("a/b");
  tree.WriteFile("a/b/g");
  tree.MakeDir("a/b/loop");
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    const bool isolated = ::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
    if (!isolated || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(tree.Path("a").c_str(), tree.Path("a/b/loop").c_str(), nullptr, MS_BIND, nullptr) != 0)
      ::_exit(77);
    std::string out;
    for (const std::string& path : Find(tree.Path("a"), "*", {.directory = true})) out += path + "\n";
    const bool written = ::write(channel[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(channel[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Paths found;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.ends_with("/.") && !line.ends_with("/..")) found.push_back(line.substr(tree.Root().size() + 1));
  std::sort(found.begin(), found.end());
  // The loop's own entry is recorded; what lies below it is the tree again, and is not entered.
  EXPECT_EQ(found, (Paths{"a/b", "a/b/g", "a/b/loop", "a/f"}));
}

// The paths Execute finds below `root` with the mask "*" on `threads` threads, a line each;
// with `walk_too`, followed by those the paths-only Walk hands out.
std::string FoundEverything(const std::string& root, unsigned threads, bool walk_too = false) {
  TFindFiles finder(nullptr);
  finder.SetSearchDir(root);
  finder.SetFileMask("*");
  finder.SetThreads(threads);
  finder.Execute();
  std::string found = finder.FileNames()->Text();
  if (walk_too)
    finder.Walk([&](const FoundEntry& entry) { return !found.append(entry.path).append("\n").empty(); },
                WalkDetail::kPathsOnly);
  return found;
}

// Refuses the first open of each folder named, as if the process were out of descriptors.
class ShortOfDescriptors : public platform::FileSystemCalls {
 public:
  explicit ShortOfDescriptors(std::vector<std::string> names) : names_(std::move(names)) {}
  int OpenAt(int dir_fd, const char* path, int flags, mode_t mode) override {
    if (Refuse(path)) return -1;
    return FileSystemCalls::OpenAt(dir_fd, path, flags, mode);
  }
  int OpenAt2(int dir_fd, const char* path, const struct open_how* how, size_t size) override {
    if (Refuse(path)) return -1;
    return FileSystemCalls::OpenAt2(dir_fd, path, how, size);
  }

 private:
  bool Refuse(const char* path) {
    const std::lock_guard<std::mutex> hold(lock_);
    const auto named = std::find(names_.begin(), names_.end(), path);
    if (named == names_.end()) return false;
    names_.erase(named);
    errno = EMFILE;
    return true;
  }
  std::mutex lock_;  // the parallel walk opens folders on several threads
  std::vector<std::string> names_;
};

TEST(TFindFiles, AFolderThatCouldNotBeOpenedForWantOfDescriptorsIsOpenedAgainNotSkipped) {
  TempTree tree;
  std::vector<std::string> middle, leaves;
  for (int a = 0; a < 4; ++a) {
    const std::string top = "a" + std::to_string(a);
    tree.MakeDir(top);
    for (int b = 0; b < 6; ++b) {
      middle.push_back("b" + std::to_string(a) + std::to_string(b));
      const std::string folder = top + "/" + middle.back();
      tree.MakeDir(folder);
      tree.WriteFile(folder + "/m.txt");
      for (int c = 0; c < 3; ++c) {
        leaves.push_back("c" + std::to_string(a) + std::to_string(b) + std::to_string(c));
        tree.MakeDir(folder + "/" + leaves.back());
        for (int i = 0; i < 5; ++i) tree.WriteFile(folder + "/" + leaves.back() + "/f" + std::to_string(i));
      }
    }
  }
  const std::string all = FoundEverything(tree.Root(), 1);
  for (const std::vector<std::string>* refused : {&middle, &leaves}) {
    for (const unsigned threads : {1u, 8u}) {
      ShortOfDescriptors calls(*refused);
      const platform::ScopedFileSystemCalls installed(calls);
      EXPECT_EQ(FoundEverything(tree.Root(), threads), all) << threads << " threads";
    }
  }
}

// Lowers the process's soft descriptor limit to what it holds plus `spare`, while it lives.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t spare) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlim_t held = 0;
    for (int fd = 0; fd < 4096; ++fd)
      if (::fcntl(fd, F_GETFD) != -1) held = static_cast<rlim_t>(fd) + 1;
    struct rlimit lowered = saved_;
    lowered.rlim_cur = held + spare;
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

 private:
  struct rlimit saved_ {};
};

TEST(TFindFiles, AProcessNearItsDescriptorLimitFindsEverythingOnAnyNumberOfThreads) {
  TempTree tree;
  for (int a = 0; a < 6; ++a) {
    const std::string top = "a" + std::to_string(a);
    tree.MakeDir(top);
    for (int b = 0; b < 6; ++b) {
      const std::string middle = top + "/b" + std::to_string(b);
      tree.MakeDir(middle);
      for (int c = 0; c < 4; ++c) {
        const std::string leaf = middle + "/c" + std::to_string(c);
        tree.MakeDir(leaf);
        tree.MakeDir(leaf + "/d");
        tree.WriteFile(leaf + "/d/f.txt");
      }
    }
  }
  const std::string all = FoundEverything(tree.Root(), 1, /*walk_too=*/true);
  for (const rlim_t spare : {6u, 16u, 40u}) {
    const DescriptorLimit limit(spare);
    for (const unsigned threads : {0u, 2u, 8u, 15u})
      EXPECT_EQ(FoundEverything(tree.Root(), threads, /*walk_too=*/true), all)
          << spare << " spare, " << threads << " threads";
  }
}

// A fake tree with what no POSIX file system reports.
}  // namespace
}  // namespace quillon
