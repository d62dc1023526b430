// The directory service's contract, the same on every system: each entry listed once, the dot
// entries of a folder that is not a root, children opened by name and known again by path,
// names that are not one entry refused with the system's code; and the fake that stands in for
// it in tests.
#include "quillon/platform/directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "quillon/platform/fake_file_system.h"
#include "support/system_error_codes.h"
#include "support/temp_tree.h"

namespace quillon::platform {
namespace {

using test::TempTree;
using Names = std::vector<std::string>;

Names SortedNames(DirectoryReader& reader) {
  Names names;
  DirectoryEntry entry;
  while (reader.Next(entry)) names.emplace_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SystemDirectory, ListsEveryEntryOnceEvenBeyondOneBufferFull) {
  TempTree tree;
  // Several buffers full of listing records on each system (32 KiB on POSIX, some 120 records of
  // these names; 64 KiB of UTF-16 records on Windows, some 110). Long names fill them with few
  // files: each file made costs wine a search of the whole folder.
  constexpr int kCount = 400;
  const std::string long_name = "file-with-a-long-name-" + std::string(210, 'x') + "-";
  for (int i = 0; i < kCount; ++i) tree.WriteFile(long_name + std::to_string(i));
  auto reader = SystemFileSystem().OpenDirectory(tree.Root(), true);
  ASSERT_NE(reader, nullptr);
  const Names names = SortedNames(*reader);
  EXPECT_EQ(errno, 0) << "the listing ended early";
  ASSERT_EQ(names.size(), size_t{kCount} + 2);
  EXPECT_EQ(names[0], ".");
  EXPECT_EQ(names[1], "..");
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  DirectoryEntry entry;
  EXPECT_FALSE(reader->Next(entry));  // stays at the end
  EXPECT_EQ(errno, 0);
}

TEST(SystemDirectory, OpensSubfoldersByNameAndKnowsThemAgainByPath) {
  TempTree tree;
  tree.MakeDir("sub");
  tree.WriteFile("sub/inner.txt", "1234");
  tree.WriteFile("file.txt");
  auto root = SystemFileSystem().OpenDirectory(tree.Root(), true);
  ASSERT_NE(root, nullptr);
  auto child = root->OpenChild("sub");
  ASSERT_NE(child, nullptr);
  EXPECT_NE(child->Id(), root->Id());
  auto by_path = SystemFileSystem().OpenDirectory(tree.Path("sub"), false);
  ASSERT_NE(by_path, nullptr);
  EXPECT_EQ(by_path->Id(), child->Id());
  EXPECT_EQ(SortedNames(*child), (Names{".", "..", "inner.txt"}));
  EntryDetails details;
  ASSERT_TRUE(child->Describe("inner.txt", details));
  EXPECT_EQ(details.size, 4u);
  EXPECT_EQ(details.attributes & 0x10, 0u);
  ASSERT_TRUE(SystemFileSystem().DescribePath(tree.Path("sub/inner.txt"), details));
  EXPECT_EQ(details.size, 4u);
  ASSERT_TRUE(root->Describe("sub", details));
  EXPECT_EQ(details.attributes & 0x10, 0x10u);
  EXPECT_EQ(details.size, 0u);  // a folder has no size

  errno = 0;
  EXPECT_EQ(root->OpenChild("file.txt"), nullptr);  // a file is no folder
  EXPECT_NE(errno, 0);
  errno = 0;
  EXPECT_EQ(SystemFileSystem().OpenDirectory(tree.Path("file.txt"), true), nullptr);
  EXPECT_NE(errno, 0);
}

TEST(SystemDirectory, RefusesNamesThatAreNotOneEntryOfTheDirectory) {
  TempTree tree;
  tree.MakeDir("sub");
  tree.WriteFile("sub/file.txt");
  auto reader = SystemFileSystem().OpenDirectory(tree.Path("sub"), true);
  ASSERT_NE(reader, nullptr);
  EntryDetails details;
  struct Case {
    std::string name;
    int error;
  };
  const Case cases[] = {{"../sub", test::kInvalidNameError},
                        {"file.txt/..", test::kInvalidNameError},
                        {std::string("a\0b", 3), test::kInvalidNameError},
                        {"", test::kEmptyNameError},
                        {std::string(300, 'x'), test::kNameTooLongError},
                        {"missing", test::kMissingFileError}};
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_FALSE(reader->Describe(c.name, details)) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
    errno = 0;
    EXPECT_EQ(reader->OpenChild(c.name), nullptr) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
  }
  for (const std::string& path : {std::string(), tree.Path("missing"), tree.Path("missing/deeper")}) {
    errno = 0;
    EXPECT_EQ(SystemFileSystem().OpenDirectory(path, true), nullptr) << path;
    EXPECT_NE(errno, 0) << path;
    errno = 0;
    EXPECT_FALSE(SystemFileSystem().DescribePath(path, details)) << path;
    EXPECT_NE(errno, 0) << path;
  }
}

TEST(FakeDirectory, AnAliasSharesTheIdentityAndEntriesOfItsTarget) {
  FakeFileSystem fake;
  fake.AddDirectory("/", "a");
  fake.AddFile("/a", "f");
  fake.AddAlias("/a", "loop", "/a");
  auto a = fake.OpenDirectory("/a", true);
  ASSERT_NE(a, nullptr);
  auto loop = a->OpenChild("loop");
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->Id(), a->Id());
  EXPECT_EQ(SortedNames(*loop), (Names{"f", "loop"}));
  EXPECT_EQ(fake.OpenDirectory("/a/loop/loop/f", true), nullptr);
  EXPECT_EQ(errno, ENOTDIR);
}

TEST(FakeDirectory, IsInstalledForTheLifetimeOfTheGuard) {
  FakeFileSystem fake;
  FakeFileSystem inner;
  {
    ScopedFileSystem installed(fake);
    EXPECT_EQ(&CurrentFileSystem(), &fake);
    EXPECT_FALSE(SystemFileSystemInUse());
    {
      ScopedFileSystem nested(inner);
      EXPECT_EQ(&CurrentFileSystem(), &inner);
    }
    EXPECT_EQ(&CurrentFileSystem(), &fake);
  }
  EXPECT_EQ(&CurrentFileSystem(), &SystemFileSystem());
  // Installing hands back what was installed before; null stands for the default.
  EXPECT_EQ(InstallFileSystem(&fake), nullptr);
  EXPECT_EQ(InstallFileSystem(nullptr), &fake);
  EXPECT_EQ(&CurrentFileSystem(), &SystemFileSystem());
}

}  // namespace
}  // namespace quillon::platform
