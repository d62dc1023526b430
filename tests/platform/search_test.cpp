// FindFirst, FindNext and FindClose over the system's directory service and over a fake: the
// attribute word of each entry, the filter on the hidden and system bits, the sizes, times and
// names of a record, and the codes that tell why nothing came.
#include "quillon/platform/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "quillon/platform/fake_file_system.h"
#include "quillon/platform/file_attributes.h"
#include "quillon/rtl/path_syntax.h"
#include "support/flagged_entries.h"
#include "support/system_error_codes.h"
#include "support/temp_tree.h"

namespace quillon::platform {
namespace {

using test::TempTree;
using Names = std::vector<std::string>;

// Every entry that a search yields: name -> attribute word.
std::map<std::string, int32_t> SearchAll(const std::string& path, int32_t attr) {
  // The map sorts by name, so callers compare what was found and not the order in which it came.
  std::map<std::string, int32_t> found;
  TSearchRec sr;
  // The loop ends on a code other than 0, so a failed search and one that found nothing both give
  // an empty map. Tests that care about the code call FindFirst themselves.
  for (int rc = FindFirst(path, attr, sr); rc == 0; rc = FindNext(sr)) {
    EXPECT_EQ(sr.Name, sr.FindData.cFileName);
    EXPECT_EQ(static_cast<uint32_t>(sr.Attr), sr.FindData.dwFileAttributes);
    // The map would silently swallow a second entry of the same name, so the insertion itself is
    // checked.
    EXPECT_TRUE(found.emplace(sr.Name, sr.Attr).second) << "reported twice: " << sr.Name;
  }
  FindClose(sr);
  return found;
}

// plain.txt, readonly.txt, the folder sub, and a hidden file, a hidden folder and a system file.
class SystemSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.WriteFile("plain.txt", "12345");
    // Mode 0444 takes away write permission, which should show as the read-only bit: 0x20 | 0x01 =
    // 0x21.
    tree_.WriteFile("readonly.txt", "", 0444);
    tree_.MakeDir("sub");
    // The names and attribute words of these entries come from the helper, so the tests take them
    // from flagged_ and do not spell them out.
    flagged_ = test::MakeFlaggedEntries(tree_);
  }
  // Names come out in the map's sorted order, whatever order the search gave.
  Names NamesWith(int32_t attr) const {
    Names result;
    for (const auto& [name, a] : SearchAll(tree_.Path("*"), attr)) result.push_back(name);
    return result;
  }
  TempTree tree_;
  test::FlaggedEntries flagged_;
};

TEST_F(SystemSearch, MapsEveryKindOfEntryToItsAttributeWord) {
  std::map<std::string, int32_t> expected = {
      {".", 0x10}, {"..", 0x10}, {"plain.txt", 0x20}, {"readonly.txt", 0x21}, {"sub", 0x10}};
  // The word expected for each flagged entry is the one the helper recorded when it made the
  // entry.
  for (const test::FlaggedEntry& e : {flagged_.hidden_file, flagged_.hidden_folder, flagged_.system_file})
    expected.emplace(e.name, static_cast<int32_t>(e.attributes));
  EXPECT_EQ(SearchAll(tree_.Path("*.*"), faAnyFile), expected);
}

// An entry is skipped when it has the directory, hidden or system bit and the filter lacks it. The
// read-only and archive bits play no part: readonly.txt has 0x21 and still comes with a filter of
// 0.
TEST_F(SystemSearch, SkipsEntriesWithFlagBitsTheFilterLacks) {
  const std::string& hidden = flagged_.hidden_file.name;
  const std::string& hidden_folder = flagged_.hidden_folder.name;
  const std::string& system = flagged_.system_file.name;
  // The place of the flagged names in the order is not known here, so the expected lists are
  // sorted to match what NamesWith returns.
  auto sorted = [](Names names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(NamesWith(0), (Names{"plain.txt", "readonly.txt"}));
  EXPECT_EQ(NamesWith(faReadOnly | faArchive), (Names{"plain.txt", "readonly.txt"}));
  EXPECT_EQ(NamesWith(faDirectory), (Names{".", "..", "plain.txt", "readonly.txt", "sub"}));
  EXPECT_EQ(NamesWith(faHidden), sorted({hidden, "plain.txt", "readonly.txt"}));
  // A hidden folder needs both bits.
  EXPECT_EQ(NamesWith(faHidden | faDirectory),
            sorted({".", "..", hidden, hidden_folder, "plain.txt", "readonly.txt", "sub"}));
  EXPECT_EQ(NamesWith(faSysFile), sorted({"plain.txt", "readonly.txt", system}));
}

TEST_F(SystemSearch, FillsSizeTimesAndNamesFromTheEntryItself) {
  // 5 GiB is 2^32 + 2^30, so the size needs both halves: 1 in the high word and 2^30 in the low
  // one. The file is sparse and takes next to no disk space.
  tree_.SparseFile("big.bin", (int64_t{5} << 30));
  tree_.SetTimes("big.bin", 1'600'000'000, 123'456'789, 1'500'000'000, 987'654'321);
  // Another letter case, the exact name and a wildcard mask must all lead to the same single
  // entry, after which FindNext reports the end.
  for (const char* typed : {"BIG.BIN", "big.bin", "b?g.*"}) {
    TSearchRec sr;
    ASSERT_EQ(FindFirst(tree_.Path(typed), faAnyFile, sr), 0) << typed;
    EXPECT_EQ(sr.Name, "big.bin") << typed;  // the entry's own spelling, not the mask's
    EXPECT_EQ(sr.FindData.cFileName, "big.bin") << typed;
    EXPECT_EQ(sr.Size, int64_t{5} << 30);
    EXPECT_EQ(sr.FindData.nFileSizeHigh, 1u);
    EXPECT_EQ(sr.FindData.nFileSizeLow, 1u << 30);
    // File times count units of 100 ns, so the last two digits of the nanoseconds drop out:
    // 123'456'789 becomes 123'456'700.
    EXPECT_EQ(FileTimeToUInt64(sr.FindData.ftLastAccessTime),
              FileTimeToUInt64(UnixTimeToFileTime(1'600'000'000, 123'456'700)));
    EXPECT_EQ(FileTimeToUInt64(sr.FindData.ftLastWriteTime),
              FileTimeToUInt64(UnixTimeToFileTime(1'500'000'000, 987'654'300)));
    // The creation time was not set by the test, so all that is required is that there is one.
    EXPECT_NE(FileTimeToUInt64(sr.FindData.ftCreationTime), 0u);
    EXPECT_EQ(sr.FindData.cAlternateFileName, "");  // an 8.3 name needs none
    EXPECT_EQ(FindNext(sr), test::kNoMoreEntriesError) << typed;
  }
  TSearchRec sr;
  ASSERT_EQ(FindFirst(tree_.Path("sub"), faDirectory, sr), 0);
  EXPECT_EQ(sr.Size, 0);                                   // a directory has no size
  // A filtered-out entry gives the same code as one that does not exist.
  EXPECT_EQ(FindFirst(tree_.Path("sub"), 0, sr), ENOENT);  // a directory, skipped by the filter
}

TEST_F(SystemSearch, ReportsWhyNothingCameAsTheSystemsCode) {
  TSearchRec sr;
  EXPECT_EQ(FindFirst(tree_.Path("*.nothing"), faAnyFile, sr), ENOENT);
  EXPECT_EQ(FindFirst(tree_.Path("nothing.txt"), faAnyFile, sr), ENOENT);
  // For a folder part that is missing, or is a file, only failure is checked here and not which
  // code it gives.
  EXPECT_NE(FindFirst(tree_.Path("missing/*.*"), faAnyFile, sr), 0);
  EXPECT_NE(FindFirst(tree_.Path("plain.txt/*.*"), faAnyFile, sr), 0);
  EXPECT_EQ(FindFirst(tree_.Path("sub/"), faAnyFile, sr),
            ENOENT);  // a path ending in a delimiter names no entry
  // The zero byte is added as a std::string so that it stays inside the path. Were the path cut at
  // that byte, the search would find plain.txt and succeed.
  EXPECT_EQ(FindFirst(tree_.Path("plain.txt") + std::string(1, '\0') + "x", faAnyFile, sr),
            test::kInvalidNameError);
  // After a failed FindFirst the record holds no handle, and FindNext on it reports the end
  // instead of failing in some other way.
  EXPECT_EQ(sr.FindHandle, nullptr);
  EXPECT_EQ(FindNext(sr), test::kNoMoreEntriesError);
  FindClose(sr);  // nothing to end: harmless
  FindClose(sr);
}

TEST_F(SystemSearch, EndsWithTheSystemsCodeAndAFreshFindFirstStartsOver) {
  TSearchRec sr;
  ASSERT_EQ(FindFirst(tree_.Path("plain.*"), 0, sr), 0);
  EXPECT_EQ(FindNext(sr), test::kNoMoreEntriesError);
  // Asking again after the end gives the same code.
  EXPECT_EQ(FindNext(sr), test::kNoMoreEntriesError);
  // The record is used again without a FindClose in between; the new search must not carry on with
  // anything from the old one.
  ASSERT_EQ(FindFirst(tree_.Path("readonly.*"), 0, sr), 0);
  EXPECT_EQ(sr.Name, "readonly.txt");
}

TEST(RootSearch, TheRootHasNoDotEntries) {
  const std::string root(rtl::DefaultRootPath());
  // The mask is simply appended, which relies on the root path ending in a delimiter.
  const auto found = SearchAll(root + "*.*", faAnyFile);
  EXPECT_FALSE(found.empty()) << root;
  EXPECT_EQ(found.count("."), 0u);
  EXPECT_EQ(found.count(".."), 0u);
  TSearchRec sr;
  // The dot entries are missing from the root when asked for by name too, not just from a listing.
  // The root path alone has no last part and so names no entry.
  EXPECT_EQ(FindFirst(root + "..", faAnyFile, sr), ENOENT);
  EXPECT_EQ(FindFirst(root, faAnyFile, sr), ENOENT);
}

TEST(FakeSearch, ReportsWhateverTheFakeHolds) {
  FakeFileSystem fake;
  // From here on FindFirst and FindNext work on the fake instead of the real disk.
  ScopedFileSystem installed(fake);
  fake.AddDirectory("/", "dir");
  FakeFileSystem::Entry entry{"LABEL", {}};
  entry.details.attributes = 0x08;
  // 2^32 + 7 splits into a high word of 1 and a low word of 7, so mixing up or dropping a half
  // would show.
  entry.details.size = (uint64_t{1} << 32) + 7;
  entry.details.lastWriteTime = UInt64ToFileTime(99);
  entry.details.alternate_name = "LABEL~1";
  // The entries are expected back in the order they were added: LABEL, normal, tmp. Their
  // attribute words must pass through unchanged, even bits the filter does not look at.
  fake.Add("/dir", entry);
  fake.AddFile("/dir", "normal", 0x80);
  fake.AddFile("/dir", "tmp", 0x120);
  fake.AddDirectory("/", "locked");
  fake.SetUnreadable("/locked");

  TSearchRec sr;
  // The volume bit adds the label to the ordinary files and does not limit the search to labels.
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
  EXPECT_EQ(FindNext(sr), test::kNoMoreEntriesError);

  EXPECT_EQ(FindFirst("/dir/*.*", 0, sr), 0);  // the volume label is skipped without its bit
  EXPECT_EQ(sr.Name, "normal");
  // A folder that exists but cannot be listed gives its own code, distinct from the ENOENT of an
  // empty result.
  EXPECT_EQ(FindFirst("/locked/*.*", faAnyFile, sr), EACCES);
}

TEST(FakeSearch, SkipsAnEntryThatVanishedBetweenListingAndExamining) {
  FakeFileSystem fake;
  ScopedFileSystem installed(fake);
  fake.AddFile("/", "gone");
  fake.AddFile("/", "kept");
  // The entry is still listed, but asking for its details fails. The search has to pass over it
  // and go on to "kept" instead of ending there with an error.
  fake.SetUndescribable("/gone");
  EXPECT_EQ(SearchAll("/*", 0), (std::map<std::string, int32_t>{{"kept", 0x20}}));
}

// A mask without a folder part must find the file that was added to the fake's root.
TEST(FakeSearch, RelativePathsSearchTheCurrentDirectory) {
  FakeFileSystem fake;
  ScopedFileSystem installed(fake);
  fake.AddFile("/", "a.txt");
  EXPECT_EQ(SearchAll("*.txt", 0), (std::map<std::string, int32_t>{{"a.txt", 0x20}}));
}

}  // namespace
}  // namespace quillon::platform
