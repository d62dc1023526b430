// What the Win32 directory service adds to the shared contract: the attribute word as the system
// keeps it, short names, paths beyond MAX_PATH, folders held against renaming while they are
// listed, and links refused below the start.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "quillon/platform/directory.h"
#include "quillon/platform/search.h"
#include "support/temp_tree.h"
#include "support/win32_calls.h"

namespace quillon::platform {
namespace {

using namespace test;  // the attribute bits and the calls beside the code under test

constexpr int kDirectoryNameInvalid = 267;  // ERROR_DIRECTORY
constexpr int kCannotAccessFile = 1920;     // ERROR_CANT_ACCESS_FILE

// The listing's word for `name`, with the one examining gives; fails the test when not found.
uint32_t ListedAttributes(DirectoryReader& reader, const std::string& name) {
  DirectoryEntry entry;
  while (reader.Next(entry)) {
    if (entry.name != name) continue;
    EntryDetails details;
    EXPECT_TRUE(reader.Describe(name, details)) << name;
    EXPECT_EQ(details.attributes, entry.attributes) << name;
    return entry.attributes;
  }
  ADD_FAILURE() << name << " was not listed";
  return 0;
}

TEST(Win32Directory, ReportsTheAttributeWordTheSystemKeeps) {
  TempTree tree;
  const uint32_t temporary = 0x100, not_indexed = 0x2000;
  const std::vector<std::pair<std::string, uint32_t>> files = {
      {"normal", kNormal},
      {"readonly", kReadOnly},
      {"hidden-system", kHidden | kSystem},
      {"everything", kReadOnly | kHidden | kSystem | kArchive},
      {"temporary", temporary | kArchive},
      {"not-indexed", not_indexed},
  };
  for (const auto& [name, attributes] : files)
    ASSERT_TRUE(SetAttributes(tree.WriteFile(name), attributes)) << name << " " << LastError();
  ASSERT_TRUE(SetAttributes(tree.MakeDir("folder"), kDirectory | kHidden | kReadOnly)) << LastError();
  for (const auto& [name, attributes] : files) {
    const std::string path = tree.Path(name);
    auto reader = SystemFileSystem().OpenDirectory(tree.Root(), true);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ListedAttributes(*reader, name), AttributesOf(path)) << name;
    // Wine keeps an archive bit on every file and drops what it cannot store; what it keeps
    // of the rest is what was set.
    EXPECT_EQ(AttributesOf(path) & (kReadOnly | kHidden | kSystem),
              attributes & (kReadOnly | kHidden | kSystem))
        << name;
    EntryDetails details;
    ASSERT_TRUE(SystemFileSystem().DescribePath(path, details));
    EXPECT_EQ(details.attributes, AttributesOf(path)) << name;
  }
  auto reader = SystemFileSystem().OpenDirectory(tree.Root(), true);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(ListedAttributes(*reader, "folder"), AttributesOf(tree.Path("folder")));
  EXPECT_EQ(AttributesOf(tree.Path("folder")) & (kDirectory | kHidden), kDirectory | kHidden);
}

TEST(Win32Directory, ALongNameIsFoundByItsShortNameUnderItsOwnName) {
  TempTree tree;
  tree.WriteFile("a long file name.text", "abc");
  auto reader = SystemFileSystem().OpenDirectory(tree.Root(), true);
  ASSERT_NE(reader, nullptr);
  EntryDetails details;
  ASSERT_TRUE(reader->Describe("a long file name.text", details));
  if (details.alternate_name.empty()) GTEST_SKIP() << "this volume keeps no short names";
  EXPECT_LE(details.alternate_name.size(), 12u);
  EXPECT_EQ(details.alternate_name.find(' '), std::string::npos) << details.alternate_name;
  TSearchRec sr;
  ASSERT_EQ(FindFirst(tree.Path(details.alternate_name), faAnyFile, sr), 0) << details.alternate_name;
  EXPECT_EQ(sr.Name, "a long file name.text");
  EXPECT_EQ(sr.FindData.cAlternateFileName, details.alternate_name);
  EXPECT_EQ(sr.Size, 3);
}

TEST(Win32Directory, ReachesFoldersBeyondMaxPathWithOrWithoutTheLongPathPrefix) {
  TempTree tree;
  std::string relative;
  for (int depth = 0; depth < 8; ++depth) {  // about 400 characters below the root
    relative += (relative.empty() ? "" : "/") + std::string(48, static_cast<char>('a' + depth));
    tree.MakeDir(relative);
  }
  tree.WriteFile(relative + "/deep.txt", "deep");
  const std::string deep = tree.Path(relative);
  ASSERT_GT(deep.size(), 260u);
  for (const std::string& path : {deep, "\\\\?\\" + deep, deep + "\\"}) {
    auto reader = SystemFileSystem().OpenDirectory(path, true);
    ASSERT_NE(reader, nullptr) << path << " " << errno;
    std::vector<std::string> names;
    DirectoryEntry entry;
    while (reader->Next(entry)) names.emplace_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "deep.txt"})) << path;
  }
  TSearchRec sr;
  ASSERT_EQ(FindFirst(deep + "\\*.txt", 0, sr), 0);
  EXPECT_EQ(sr.Name, "deep.txt");
  EXPECT_EQ(sr.Size, 4);
  EntryDetails details;
  EXPECT_TRUE(SystemFileSystem().DescribePath(deep + "\\deep.txt", details));
}

TEST(Win32Directory, AFolderBeingListedCannotBeRenamedUnderTheReader) {
  TempTree tree;
  tree.MakeDir("outer");
  tree.MakeDir("outer/inner");
  auto outer = SystemFileSystem().OpenDirectory(tree.Path("outer"), false);
  ASSERT_NE(outer, nullptr);
  auto inner = outer->OpenChild("inner");
  ASSERT_NE(inner, nullptr);
  outer.reset();  // the child holds its own folder
  EXPECT_FALSE(RenameEntry(tree.Path("outer/inner"), tree.Path("outer/moved")))
      << "the held folder was renamed";
  inner.reset();
  EXPECT_TRUE(RenameEntry(tree.Path("outer/inner"), tree.Path("outer/moved"))) << LastError();
}

TEST(Win32Directory, RefusesAFileAndALinkWhereAFolderIsOpened) {
  TempTree tree;
  tree.WriteFile("file.txt");
  tree.MakeDir("real");
  errno = 0;
  EXPECT_EQ(SystemFileSystem().OpenDirectory(tree.Path("file.txt"), true), nullptr);
  EXPECT_EQ(errno, kDirectoryNameInvalid);
  // Wine's CreateSymbolicLinkW makes a link that leads nowhere, or nothing at all.
  if (!MakeFolderLink(tree.Path("link"), tree.Path("real")))
    GTEST_SKIP() << "no symbolic links here (" << LastError() << ")";
  // The start path is the user's: a link there is followed.
  auto via_link = SystemFileSystem().OpenDirectory(tree.Path("link"), true);
  if (via_link == nullptr) GTEST_SKIP() << "the link made here leads nowhere (" << errno << ")";
  auto root = SystemFileSystem().OpenDirectory(tree.Root(), true);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(via_link->Id(), root->OpenChild("real")->Id());
  errno = 0;
  EXPECT_EQ(root->OpenChild("link"), nullptr);
  EXPECT_EQ(errno, kCannotAccessFile);
  EntryDetails details;
  ASSERT_TRUE(root->Describe("link", details));
  EXPECT_NE(details.attributes & 0x400, 0u);  // seen for the reparse point it is
}

}  // namespace
}  // namespace quillon::platform
