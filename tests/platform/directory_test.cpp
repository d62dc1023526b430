#include "quillon/platform/directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "quillon/platform/fake_file_system.h"
#include "quillon/platform/file_attributes.h"
#include "support/temp_tree.h"

namespace quillon::platform {
namespace {

using test::TempTree;

std::vector<std::string> Names(DirectoryReader& reader) {
  std::vector<std::string> names;
  DirectoryEntry entry;
  while (reader.Next(entry)) names.emplace_back(entry.name);
  return names;
}

TEST(PosixDirectory, ListsEveryEntryOnceEvenBeyondOneBufferFull) {
  TempTree tree;
  constexpr int kCount = 3000;  // about 100 KiB of listing records
  for (int i = 0; i < kCount; ++i) tree.WriteFile("file-with-a-longish-name-" + std::to_string(i));
  auto reader = SystemFileSystem().OpenDirectory(tree.Root(), true);
  ASSERT_NE(reader, nullptr);
  std::vector<std::string> names = Names(*reader);
  EXPECT_EQ(names.size(), size_t{kCount} + 2);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  DirectoryEntry entry;
  EXPECT_FALSE(reader->Next(entry));  // stays at the end
}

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

TEST(PosixDirectory, RefusesNamesThatAreNotOneEntryOfTheDirectory) {
  TempTree tree;
  tree.MakeDir("sub");
  auto reader = SystemFileSystem().OpenDirectory(tree.Path("sub"), true);
  ASSERT_NE(reader, nullptr);
  EntryDetails details;
  struct Case {
    std::string name;
    int error;
  };
  const Case cases[] = {{"../sub", EINVAL},
                        {std::string("a\0b", 3), EINVAL},
                        {"", ENOENT},
                        {std::string(300, 'x'), ENAMETOOLONG},
                        {"missing", ENOENT}};
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_FALSE(reader->Describe(c.name, details)) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
    errno = 0;
    EXPECT_EQ(reader->OpenChild(c.name), nullptr) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
  }
  EXPECT_EQ(SystemFileSystem().OpenDirectory("", true), nullptr);
  EXPECT_EQ(errno, ENOENT);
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
  EXPECT_EQ(Names(*loop), (std::vector<std::string>{"f", "loop"}));
  EXPECT_EQ(fake.OpenDirectory("/a/loop/loop/f", true), nullptr);
  EXPECT_EQ(errno, ENOTDIR);
}

TEST(FakeDirectory, IsInstalledForTheLifetimeOfTheGuard) {
  FakeFileSystem fake;
  FakeFileSystem inner;
  {
    ScopedFileSystem installed(fake);
    EXPECT_EQ(&CurrentFileSystem(), &fake);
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
