#include "quillon/platform/search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "quillon/platform/fake_file_system.h"
#include "quillon/platform/file_attributes.h"
#include "quillon/platform/file_system_calls.h"
#include "support/temp_tree.h"

namespace quillon::platform {
namespace {

using test::TempTree;

// Every entry that a search yields: name -> attribute word.
std::map<std::string, int32_t> SearchAll(const std::string& path, int32_t attr) {
  std::map<std::string, int32_t> found;
  TSearchRec sr;
  for (int rc = FindFirst(path, attr, sr); rc == 0; rc = FindNext(sr)) {
    EXPECT_EQ(sr.Name, sr.FindData.cFileName);
    EXPECT_EQ(static_cast<uint32_t>(sr.Attr), sr.FindData.dwFileAttributes);
    EXPECT_TRUE(found.emplace(sr.Name, sr.Attr).second) << "reported twice: " << sr.Name;
  }
  FindClose(sr);
  return found;
}

class PosixSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.WriteFile("plain.txt", "12345");
    tree_.WriteFile("readonly.txt", "", 0444);
    tree_.WriteFile(".hidden");
    tree_.MakeDir("sub");
    tree_.MakeDir(".hiddendir");
    tree_.Symlink("link", "plain.txt");
    tree_.Symlink("dirlink", "sub");
    tree_.Fifo("fifo");
    tree_.Socket("sock");
  }
  TempTree tree_;
};

TEST_F(PosixSearch, MapsEveryKindOfEntryToItsAttributeWord) {
  const std::map<std::string, int32_t> expected = {
      {".", 0x10},        {"..", 0x10},   {"plain.txt", 0x20},  {"readonly.txt", 0x21},
      {".hidden", 0x22},  {"sub", 0x10},  {".hiddendir", 0x12}, {"link", 0x400},
      {"dirlink", 0x400}, {"fifo", 0x04}, {"sock", 0x04}};
  EXPECT_EQ(SearchAll(tree_.Path("*.*"), faAnyFile), expected);
}

TEST_F(PosixSearch, SkipsEntriesWithSpecialBitsTheFilterLacks) {
  using Names = std::vector<std::string>;
  auto names = [&](int32_t attr) {
    Names result;
    for (const auto& [name, a] : SearchAll(tree_.Path("*"), attr)) result.push_back(name);
    return result;
  };
  // The reparse bit is not among the skipped ones: links come with any filter.
  EXPECT_EQ(names(0), (Names{"dirlink", "link", "plain.txt", "readonly.txt"}));
  EXPECT_EQ(names(faDirectory), (Names{".", "..", "dirlink", "link", "plain.txt", "readonly.txt", "sub"}));
  EXPECT_EQ(names(faHidden), (Names{".hidden", "dirlink", "link", "plain.txt", "readonly.txt"}));
  EXPECT_EQ(names(faSysFile), (Names{"dirlink", "fifo", "link", "plain.txt", "readonly.txt", "sock"}));
}

TEST_F(PosixSearch, FillsSizeTimesAndNamesFromTheEntryItself) {
  tree_.SparseFile("big.bin", (int64_t{5} << 30));
  tree_.SetTimes("big.bin", 1'600'000'000, 123'456'789, 1'500'000'000, 987'654'321);
  TSearchRec sr;
  ASSERT_EQ(FindFirst(tree_.Path("BIG.BIN"), faAnyFile, sr), 0);
  EXPECT_EQ(sr.Name, "big.bin");
  EXPECT_EQ(sr.Size, int64_t{5} << 30);
  EXPECT_EQ(sr.FindData.nFileSizeHigh, 1u);
  EXPECT_EQ(sr.FindData.nFileSizeLow, 1u << 30);
  EXPECT_EQ(FileTimeToUInt64(sr.FindData.ftLastAccessTime),
            FileTimeToUInt64(UnixTimeToFileTime(1'600'000'000, 123'456'700)));
  EXPECT_EQ(FileTimeToUInt64(sr.FindData.ftLastWriteTime),
            FileTimeToUInt64(UnixTimeToFileTime(1'500'000'000, 987'654'300)));
  EXPECT_NE(FileTimeToUInt64(sr.FindData.ftCreationTime), 0u);
  EXPECT_EQ(sr.FindData.cAlternateFileName, "");

  ASSERT_EQ(FindFirst(tree_.Path("sub"), faDirectory, sr), 0);
  EXPECT_EQ(sr.Size, 0);  // a directory has no size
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
  EXPECT_EQ(sr.Name, "plain.txt");                         // the exact spelling comes first
  EXPECT_EQ(FindFirst(tree_.Path("sub"), 0, sr), ENOENT);  // a directory, skipped by the filter
}

TEST_F(PosixSearch, ReportsWhyNothingCameAsAnErrnoValue) {
  TSearchRec sr;
  EXPECT_EQ(FindFirst(tree_.Path("missing/*.*"), faAnyFile, sr), ENOENT);
  EXPECT_EQ(FindFirst(tree_.Path("plain.txt/*.*"), faAnyFile, sr), ENOTDIR);
  EXPECT_EQ(FindFirst(tree_.Path("*.nothing"), faAnyFile, sr), ENOENT);
  EXPECT_EQ(FindFirst(tree_.Path("sub/"), faAnyFile, sr), ENOENT);  // a path ending in "/" names no entry
  EXPECT_EQ(FindFirst("/", faAnyFile, sr), ENOENT);
  EXPECT_EQ(FindFirst(tree_.Path("plain.txt") + std::string(1, '\0') + "x", faAnyFile, sr), EINVAL);
  EXPECT_EQ(sr.FindHandle, nullptr);
  EXPECT_EQ(FindNext(sr), ENOENT);
  FindClose(sr);  // nothing to end: harmless
  FindClose(sr);
}

TEST_F(PosixSearch, EndsWithEnoentAndAFreshFindFirstStartsOver) {
  TSearchRec sr;
  ASSERT_EQ(FindFirst(tree_.Path("plain.*"), 0, sr), 0);
  EXPECT_EQ(FindNext(sr), ENOENT);
  EXPECT_EQ(FindNext(sr), ENOENT);
  ASSERT_EQ(FindFirst(tree_.Path("readonly.*"), 0, sr), 0);
  EXPECT_EQ(sr.Name, "readonly.txt");
}

TEST(RootSearch, TheRootHasNoDotEntries) {
  const auto found = SearchAll("/*.*", faAnyFile);
  EXPECT_EQ(found.count("."), 0u);
  EXPECT_EQ(found.count(".."), 0u);
  EXPECT_EQ(found.count("usr"), 1u);
  TSearchRec sr;
  EXPECT_EQ(FindFirst("/..", faAnyFile, sr), ENOENT);
}

TEST(FakeSearch, ReportsWhateverTheFakeHolds) {
  FakeFileSystem fake;
  ScopedFileSystem installed(fake);
  fake.AddDirectory("/", "dir");
  FakeFileSystem::Entry entry{"LABEL", {}};
  entry.details.attributes = 0x08;
  entry.details.size = (uint64_t{1} << 32) + 7;
  entry.details.lastWriteTime = UInt64ToFileTime(99);
  entry.details.alternate_name = "LABEL~1";
  fake.Add("/dir", entry);
  fake.AddFile("/dir", "normal", 0x80);
  fake.AddFile("/dir", "tmp", 0x120);
  fake.AddDirectory("/", "locked");
  fake.SetUnreadable("/locked");

  TSearchRec sr;
  ASSERT_EQ(FindFirst("/dir/*.*", faVolumeID, sr), 0);
  EXPECT_EQ(sr.Name, "LABEL");
  EXPECT_EQ(sr.Attr, 0x08);
  EXPECT_EQ(sr.Size, (int64_t{1} << 32) + 7);
  EXPECT_EQ(sr.FindData.nFileSizeHigh, 1u);
  EXPECT_EQ(sr.FindData.nFileSizeLow, 7u);
  EXPECT_EQ(FileTimeToUInt64(sr.FindData.ftLastWriteTime), 99u);
  EXPECT_EQ(sr.FindData.cAlternateFileName, "LABEL~1");
  ASSERT_EQ(FindNext(sr), 0);
  EXPECT_EQ(sr.Attr, 0x80);
  ASSERT_EQ(FindNext(sr), 0);
  EXPECT_EQ(sr.Attr, 0x120);
  EXPECT_EQ(FindNext(sr), ENOENT);

  EXPECT_EQ(FindFirst("/dir/*.*", 0, sr), 0);  // the volume label is skipped without its bit
  EXPECT_EQ(sr.Name, "normal");
  EXPECT_EQ(FindFirst("/locked/*.*", faAnyFile, sr), EACCES);
}

TEST(FakeSearch, SkipsAnEntryThatVanishedBetweenListingAndExamining) {
  FakeFileSystem fake;
  ScopedFileSystem installed(fake);
  fake.AddFile("/", "gone");
  fake.AddFile("/", "kept");
  fake.SetUndescribable("/gone");
  EXPECT_EQ(SearchAll("/*", 0), (std::map<std::string, int32_t>{{"kept", 0x20}}));
}

TEST(FakeSearch, RelativePathsSearchTheCurrentDirectory) {
  FakeFileSystem fake;
  ScopedFileSystem installed(fake);
  fake.AddFile("/", "a.txt");
  EXPECT_EQ(SearchAll("*.txt", 0), (std::map<std::string, int32_t>{{"a.txt", 0x20}}));
}

}  // namespace
}  // namespace quillon::platform
