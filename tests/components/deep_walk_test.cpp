// The finder at any depth: every entry of a tree far deeper than the descriptors it may hold
// and than PATH_MAX, and no link or other folder followed when a folder it gave up is
// swapped part way down the walk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "quillon/find_files.h"
#include "quillon/platform/file_system_calls.h"
#include "support/temp_tree.h"

namespace quillon {
namespace {

// The system's calls, counting the descriptors held at once (from any thread) and calling a
// hook before each open of a name relative to a folder (in a walk on one thread).
class WatchedCalls : public platform::FileSystemCalls {
 public:
  std::function<void(int dir_fd, const char* name)> before_open;
  std::atomic<int> held{0};
  std::atomic<int> most_held{0};

  int OpenAt(int dir_fd, const char* path, int flags, mode_t mode) override {
    if (!fallback_follows) Before(dir_fd, path);
    fallback_follows = false;
    return Count(FileSystemCalls::OpenAt(dir_fd, path, flags, mode));
  }
  int OpenAt2(int dir_fd, const char* path, const struct open_how* how, size_t size) override {
    Before(dir_fd, path);
    const int fd = FileSystemCalls::OpenAt2(dir_fd, path, how, size);
    // Where openat2 is missing the same open is made again with openat: one open, not two.
    fallback_follows = fd < 0 && (errno == ENOSYS || errno == EPERM);
    return Count(fd);
  }
  int Close(int fd) override {
    --held;
    return FileSystemCalls::Close(fd);
  }

 private:
  void Before(int dir_fd, const char* path) {
    if (before_open && dir_fd != AT_FDCWD) before_open(dir_fd, path);
  }
  int Count(int fd) {
    if (fd < 0) return fd;
    const int now = ++held;
    for (int most = most_held; now > most && !most_held.compare_exchange_weak(most, now);) {
    }
    return fd;
  }
  static thread_local bool fallback_follows;
};

thread_local bool WatchedCalls::fallback_follows = false;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void MakeFile(int dir, const char* name) {
  const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  Check(fd >= 0, "create");
  ::close(fd);
}

// Every how many levels a folder e branches off, so the walk must come back to that level.
constexpr int kBranchEvery = 100;

// `depth` levels d/d/d/... below `top`, each holding a file f, and every kBranchEvery-th also
// a folder e with a file g.
void MakeDeepTree(const std::string& top, int depth) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(fd >= 0, "open top");
  for (int i = 0; i < depth; ++i) {
    Check(::mkdirat(fd, "d", 0755) == 0, "mkdir d");
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    Check(next >= 0, "open d");
    fd = next;
    MakeFile(fd, "f");
    if (i % kBranchEvery != 0) continue;
    Check(::mkdirat(fd, "e", 0755) == 0, "mkdir e");
    const int e = ::openat(fd, "e", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(e >= 0, "open e");
    MakeFile(e, "g");
    ::close(e);
  }
  ::close(fd);
}

// Removes what MakeDeepTree made level by level, lifting each level's d up to `top` first,
// so that neither the depth nor the length of the paths matters.
void RemoveDeepTree(const std::string& top) {
  const int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  for (;;) {
    const int level = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (level < 0) break;
    ::unlinkat(level, "f", 0);
    if (const int e = ::openat(level, "e", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); e >= 0) {
      ::unlinkat(e, "g", 0);
      ::close(e);
    }
    ::unlinkat(level, "e", AT_REMOVEDIR);
    const bool deeper = ::renameat(level, "d", fd, "d.next") == 0;
    ::close(level);
    ::unlinkat(fd, "d", AT_REMOVEDIR);
    if (!deeper || ::renameat(fd, "d.next", fd, "d") != 0) break;
  }
  ::close(fd);
}

TEST(DeepWalk, FindsEveryFileOfATreeFiveThousandLevelsDeep) {
  constexpr int kDepth = 5000;
  test::TempTree tree;
  MakeDeepTree(tree.Root(), kDepth);
  std::string chain;  // what every path holds below the root: a "/d" for each level down
  for (int i = 0; i < kDepth; ++i) chain += "/d";
  for (const unsigned threads : {1u, 8u}) {
    WatchedCalls calls;
    std::vector<int> found_f(kDepth, 0);
    std::vector<int> found_g(kDepth, 0);
    size_t longest = 0;
    bool well_formed = true;
    {
      const platform::ScopedFileSystemCalls installed(calls);
      TFindFiles finder(nullptr);
      finder.SetSearchDir(tree.Root());
      finder.SetFileMask("*");
      finder.SetThreads(threads);
      // Streamed, so that the 25 million bytes of paths are never held at once.
      finder.Walk([&](const FoundEntry& entry) {
        // Checked with one comparison per entry, not a step per level: the paths hold 25 million
        // bytes, and a test program is built without optimisation.
        const std::string_view rest = std::string_view(entry.path).substr(tree.Root().size());
        const bool is_f = rest.ends_with("/d/f");
        const bool is_g = rest.ends_with("/d/e/g");
        const size_t folders = rest.size() - (is_f ? 2 : 4);  // the "/d"s
        const int level = static_cast<int>(folders / 2) - 1;
        if ((!is_f && !is_g) || folders % 2 != 0 || level >= kDepth ||
            rest.compare(0, folders, chain, 0, folders) != 0 || entry.record == nullptr ||
            entry.record->FullName != entry.path) {
          well_formed = false;
          return false;
        }
        ++(is_f ? found_f : found_g)[static_cast<size_t>(level)];
        longest = std::max(longest, entry.path.size());
        return true;
      });
    }
    EXPECT_TRUE(well_formed) << threads;
    EXPECT_EQ(std::count(found_f.begin(), found_f.end(), 1), kDepth) << threads;
    EXPECT_EQ(std::count(found_g.begin(), found_g.end(), 1), kDepth / kBranchEvery) << threads;
    EXPECT_GT(longest, size_t{PATH_MAX});
    EXPECT_LT(calls.most_held, 200) << threads;  // bounded, far below the depth
    EXPECT_EQ(calls.held, 0) << threads;
  }
  RemoveDeepTree(tree.Root());
}

// A folder that the walk gave up (it went deeper than it holds descriptors for) is swapped
// just as the walk opens it again: for a link to a folder outside the tree, and for another
// folder put in its place. Neither is entered.
TEST(DeepWalk, AFolderSwappedWhileGivenUpIsNotEnteredAgain) {
  enum class Swap { kLink, kOtherFolder };
  for (const Swap swap : {Swap::kLink, Swap::kOtherFolder}) {
    test::TempTree tree;
    const std::string search = tree.MakeDir("search");
    tree.MakeDir("search/a");
    tree.MakeDir("outside");
    // Two chains below a, each deeper than the descriptors the walk holds, so a is given
    // up while the first is walked and opened again for the second. The outside folder has
    // the same shape, with secrets at the bottom.
    for (const char* top : {"search/a", "outside"}) {
      for (const char* chain : {"c1", "c2"}) {
        std::string path = std::string(top) + "/" + chain;
        tree.MakeDir(path);
        for (int i = 0; i < 150; ++i) tree.MakeDir(path += "/n");
        tree.WriteFile(path + (std::string(top) == "outside" ? "/secret" : "/found"));
      }
    }
    WatchedCalls calls;
    int opens_of_a = 0;
    calls.before_open = [&](int, const char* name) {
      if (std::strcmp(name, "a") != 0 || ++opens_of_a != 2) return;
      ASSERT_EQ(::rename(tree.Path("search/a").c_str(), tree.Path("a.away").c_str()), 0);
      if (swap == Swap::kLink)
        ASSERT_EQ(::symlink(tree.Path("outside").c_str(), tree.Path("search/a").c_str()), 0);
      else
        ASSERT_EQ(::rename(tree.Path("outside").c_str(), tree.Path("search/a").c_str()), 0);
    };
    std::vector<std::string> found;
    {
      const platform::ScopedFileSystemCalls installed(calls);
      TFindFiles finder(nullptr);
      finder.SetSearchDir(search);
      finder.SetFileMask("*");
      finder.Walk(
          [&](const FoundEntry& entry) {
            found.emplace_back(entry.name);
            return true;
          },
          WalkDetail::kPathsOnly);
    }
    EXPECT_EQ(opens_of_a, 2) << "a was not opened again";
    // The chain walked before the swap was found; nothing of what came in a's place.
    EXPECT_EQ(found, std::vector<std::string>{"found"}) << (swap == Swap::kLink ? "link" : "folder");
    EXPECT_EQ(calls.held, 0);
  }
}

}  // namespace
}  // namespace quillon
