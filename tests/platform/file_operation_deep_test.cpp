// Trees far deeper than PATH_MAX allows a path for: copied, moved and deleted completely,
// with a bounded number of descriptors, and a failure named by a path shortened in the
// middle. On a tmpfs where the test may mount one (such trees are slow to make and remove
// on a disk), else in the temporary folder.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "support/file_operation_fixture.h"

namespace quillon::platform {
namespace {

using fileop_test::FaultyCalls;
using fileop_test::RunOperation;
using fileop_test::ScriptedUi;
using test::TempTree;

// `depth` nested folders "d" in `root`, a file "f<level>" every 1,000 levels and "bottom" in
// the deepest one; made through descriptors, as no path reaches that far.
void MakeDeepTree(const std::string& root, int depth) {
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (int level = 0; level < depth; ++level) {
    if (level % 1000 == 0)
      ::close(::openat(fd, ("f" + std::to_string(level)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    ASSERT_EQ(::mkdirat(fd, "d", 0755), 0) << std::strerror(errno);
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    ASSERT_GE(fd = next, 0);
  }
  const int bottom = ::openat(fd, "bottom", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  ASSERT_EQ(::write(bottom, "bottom", 6), 6);
  ::close(bottom);
  ::close(fd);
}

// How deep the chain of "d" below `root` goes, and what its deepest "bottom" holds; every
// 1,000th level must hold its file.
void ExpectDeepTree(const std::string& root, int depth) {
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << root;
  int level = 0;
  for (;; ++level) {
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) break;
    struct stat st;
    if (level % 1000 == 0) {
      EXPECT_EQ(::fstatat(fd, ("f" + std::to_string(level)).c_str(), &st, 0), 0) << level;
    }
    ::close(fd);
    fd = next;
  }
  char text[16] = {};
  const int bottom = ::openat(fd, "bottom", O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(::read(bottom, text, sizeof text - 1), 6);
  ::close(bottom);
  ::close(fd);
  EXPECT_EQ(level, depth);
  EXPECT_STREQ(text, "bottom");
}

int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
  }
  return count - 3;  // ".", ".." and the listing's own
}

// Counts the descriptors open now and then while the engine runs.
void WatchDescriptors(FaultyCalls& calls, int& most) {
  calls.before_open = [&most, opens = 0](int, const char*, int) mutable {
    if (++opens % 500 == 0) most = std::max(most, OpenDescriptors());
  };
}

class DeepTree : public ::testing::Test {
 protected:
  void SetUp() override {
    if (mount_.ok())
      tree_ = std::make_unique<TempTree>(mount_.root());
    else
      tree_ = std::make_unique<TempTree>();
  }
  const TempTree& tree() const { return *tree_; }

 private:
  fileop_test::TmpfsMount mount_;
  std::unique_ptr<TempTree> tree_;
};

TEST_F(DeepTree, IsCopiedAndDeletedCompletelyWithABoundedNumberOfDescriptors) {
  for (const int depth : {5000, 20000}) {
    SCOPED_TRACE(depth);
    tree().MakeDir("src");
    MakeDeepTree(tree().Path("src"), depth);
    const int before = OpenDescriptors();
    int most = 0;
    FaultyCalls calls;
    WatchDescriptors(calls, most);
    ScriptedUi ui;
    auto result =
        RunOperation(FO_COPY, {tree().Path("src")}, {tree().Path("out")}, FOF_NOCONFIRMMKDIR, ui, calls);
    ASSERT_EQ(result.code, 0) << result.failure.reason;
    ExpectDeepTree(tree().Path("out/src"), depth);
    EXPECT_LT(most - before, 64);

    result =
        RunOperation(FO_DELETE, {tree().Path("src"), tree().Path("out")}, {}, FOF_NOCONFIRMATION, ui, calls);
    ASSERT_EQ(result.code, 0) << result.failure.reason;
    EXPECT_EQ(tree().List(), std::vector<std::string>{});
    EXPECT_LT(most - before, 64);
    EXPECT_EQ(OpenDescriptors(), before) << most;
  }
}

TEST_F(DeepTree, IsMovedAcrossFileSystemsCompletely) {
  tree().MakeDir("src");
  MakeDeepTree(tree().Path("src"), 5000);
  FaultyCalls calls;
  calls.renames_cross_devices = true;
  int most = 0;
  WatchDescriptors(calls, most);
  const int before = OpenDescriptors();
  ScriptedUi ui;
  const auto result =
      RunOperation(FO_MOVE, {tree().Path("src")}, {tree().Path("out")}, FOF_NOCONFIRMMKDIR, ui, calls);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_FALSE(tree().Exists("src"));
  ExpectDeepTree(tree().Path("out/src"), 5000);
  EXPECT_LT(most - before, 128);  // the sources of a batch keep their folders open
}

TEST_F(DeepTree, AFailureDeepDownIsNamedByAShortenedPathAndRecordedInFull) {
  tree().MakeDir("src");
  MakeDeepTree(tree().Path("src"), 5000);
  FaultyCalls calls;
  calls.no_clone = true;
  calls.no_copy_range = true;
  calls.fail_reads_after_bytes = 0;
  ScriptedUi ui;
  const auto result =
      RunOperation(FO_COPY, {tree().Path("src")}, {tree().Path("out")}, FOF_NOCONFIRMMKDIR, ui, calls);
  EXPECT_EQ(result.code, EIO);
  EXPECT_LT(result.failure.reason.size(), 700u) << result.failure.reason.size();
  EXPECT_NE(result.failure.reason.find("…"), std::string::npos) << result.failure.reason;
  EXPECT_NE(result.failure.reason.find("/d/d/"), std::string::npos) << result.failure.reason;
  EXPECT_GT(result.failure.path.size(), 10000u);
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_LT(ui.errors[0].size(), 50000u);
  // The half-made copy went with the failure.
  EXPECT_FALSE(tree().Exists("out/src"));
}

}  // namespace
}  // namespace quillon::platform
