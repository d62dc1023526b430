// What the POSIX directory service adds to the shared contract: links are never followed below
// the start, mount roots are told apart where the kernel can tell, and the entry kinds only
// POSIX has (links, FIFOs, sockets) and its birth-time gaps map to the attribute word and times
// as the finder expects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "quillon/platform/directory.h"
#include "quillon/platform/file_attributes.h"
#include "quillon/platform/file_system_calls.h"
#include "quillon/platform/search.h"
#include "support/temp_tree.h"

namespace quillon::platform {
namespace {

using test::TempTree;
using Names = std::vector<std::string>;

TEST(PosixDirectory, NeverFollowsALinkToADirectory) {
  TempTree tree;
  tree.MakeDir("real");
  tree.Symlink("link", "real");
  auto reader = SystemFileSystem().OpenDirectory(tree.Root(), true);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->OpenChild("link"), nullptr);
  EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << errno;
  auto child = reader->OpenChild("real");
  ASSERT_NE(child, nullptr);
  EntryDetails details;
  ASSERT_TRUE(reader->Describe("link", details));
  EXPECT_EQ(details.attributes, FILE_ATTRIBUTE_REPARSE_POINT);
  // The start path is the user's: a link there is followed.
  auto via_link = SystemFileSystem().OpenDirectory(tree.Path("link"), true);
  ASSERT_NE(via_link, nullptr);
  EXPECT_EQ(via_link->Id(), child->Id());
  for (const std::string& path : {tree.Path("link"), tree.Path("link/")}) {
    EXPECT_EQ(SystemFileSystem().OpenDirectory(path, false), nullptr) << path;
    EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << errno;
  }
  EXPECT_NE(SystemFileSystem().OpenDirectory(tree.Path("real/"), false), nullptr);
}

TEST(PosixDirectory, TellsWhichDirectoriesMayBeMountRoots) {
  TempTree tree;
  tree.MakeDir("plain");
  auto start = SystemFileSystem().OpenDirectory(tree.Root(), true);
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->MayBeMountRoot());  // opened by path: nothing is known
  auto plain = start->OpenChild("plain");
  ASSERT_NE(plain, nullptr);
  // A plain subdirectory is known not to be one where the kernel can tell (openat2); a mount
  // point always counts as a possible one.
  struct open_how how {};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  const long probe = ::syscall(SYS_openat2, AT_FDCWD, tree.Root().c_str(), &how, sizeof how);
  if (probe >= 0) {
    ::close(static_cast<int>(probe));
    EXPECT_FALSE(plain->MayBeMountRoot());
  }
  auto root = SystemFileSystem().OpenDirectory("/", true);
  ASSERT_NE(root, nullptr);
  struct stat root_stat {
  }, proc_stat{};
  if (::stat("/", &root_stat) == 0 && ::stat("/proc", &proc_stat) == 0 &&
      root_stat.st_dev != proc_stat.st_dev) {
    auto proc = root->OpenChild("proc");
    ASSERT_NE(proc, nullptr);
    EXPECT_TRUE(proc->MayBeMountRoot());
    EXPECT_NE(proc->Id(), root->Id());
  }
  EXPECT_EQ(plain->Id().device, start->Id().device);
}

// Every entry that a search yields: name -> attribute word.
std::map<std::string, int32_t> SearchAll(const std::string& path, int32_t attr) {
  std::map<std::string, int32_t> found;
  TSearchRec sr;
  for (int rc = FindFirst(path, attr, sr); rc == 0; rc = FindNext(sr)) found.emplace(sr.Name, sr.Attr);
  FindClose(sr);
  return found;
}

class PosixSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.WriteFile("plain.txt", "12345");
    tree_.MakeDir("sub");
    tree_.Symlink("link", "plain.txt");
    tree_.Symlink("dirlink", "sub");
    tree_.Socket("sock");
  }
  TempTree tree_;
};

TEST_F(PosixSearch, LinksAreReparsePointsThatComeWithAnyFilterAndSocketsAreSystemFiles) {
  EXPECT_EQ(SearchAll(tree_.Path("*"), faAnyFile), (std::map<std::string, int32_t>{{".", 0x10},
                                                                                   {"..", 0x10},
                                                                                   {"dirlink", 0x400},
                                                                                   {"link", 0x400},
                                                                                   {"plain.txt", 0x20},
                                                                                   {"sock", 0x04},
                                                                                   {"sub", 0x10}}));
  auto names = [&](int32_t attr) {
    Names result;
    for (const auto& [name, a] : SearchAll(tree_.Path("*"), attr)) result.push_back(name);
    return result;
  };
  EXPECT_EQ(names(0), (Names{"dirlink", "link", "plain.txt"}));
  EXPECT_EQ(names(faSysFile), (Names{"dirlink", "link", "plain.txt", "sock"}));
}

// A file system that keeps no birth time for an entry says so with the epoch itself.
class EpochBirthCalls : public FileSystemCalls {
 public:
  int Statx(int dir_fd, const char* path, int flags, unsigned mask, struct statx* result) override {
    const int rc = FileSystemCalls::Statx(dir_fd, path, flags, mask, result);
    if (rc == 0) {
      result->stx_mask |= STATX_BTIME;
      result->stx_btime = {};
    }
    return rc;
  }
};

TEST_F(PosixSearch, AnEpochBirthTimeGivesWayToTheStatusChangeTime) {
  tree_.SetTimes("plain.txt", 1'600'000'000, 0, 1'500'000'000, 0);
  EpochBirthCalls calls;
  ScopedFileSystemCalls installed(calls);
  TSearchRec sr;
  ASSERT_EQ(FindFirst(tree_.Path("plain.txt"), faAnyFile, sr), 0);
  struct stat st {};
  ASSERT_EQ(::stat(tree_.Path("plain.txt").c_str(), &st), 0);
  EXPECT_EQ(
      FileTimeToUInt64(sr.FindData.ftCreationTime),
      FileTimeToUInt64(UnixTimeToFileTime(st.st_ctim.tv_sec, static_cast<uint32_t>(st.st_ctim.tv_nsec))));
}

TEST_F(PosixSearch, AMaskWithoutWildcardsNamesOneEntryAndItsOtherCaseSpellings) {
  tree_.WriteFile("PLAIN.txt");
  EXPECT_EQ(SearchAll(tree_.Path("plain.txt"), 0),
            (std::map<std::string, int32_t>{{"plain.txt", 0x20}, {"PLAIN.txt", 0x20}}));
  TSearchRec sr;
  ASSERT_EQ(FindFirst(tree_.Path("plain.txt"), 0, sr), 0);
  EXPECT_EQ(sr.Name, "plain.txt");  // the exact spelling comes first
}

TEST_F(PosixSearch, ReportsWhyNothingCameAsAnErrnoValue) {
  TSearchRec sr;
  EXPECT_EQ(FindFirst(tree_.Path("missing/*.*"), faAnyFile, sr), ENOENT);
  EXPECT_EQ(FindFirst(tree_.Path("plain.txt/*.*"), faAnyFile, sr), ENOTDIR);
  EXPECT_EQ(FindFirst(tree_.Path("sub/"), faAnyFile, sr), ENOENT);  // a path ending in "/" names no entry
  EXPECT_EQ(FindFirst(tree_.Path("plain.txt") + std::string(1, '\0') + "x", faAnyFile, sr), EINVAL);
}

}  // namespace
}  // namespace quillon::platform
