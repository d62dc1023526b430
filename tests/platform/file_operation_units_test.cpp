// The file-operation engine's small helpers: path texts, numbered names, request lists,
// the trash entry's text, and the names of temporaries.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>

#include "file_operation/paths.h"
#include "file_operation/request_lists.h"
#include "file_operation/trash_info.h"
#include "support/injected_faults.h"
#include "temporary_names.h"

namespace quillon::platform::fileop {
namespace {

TEST(FileOperationPaths, BaseNameDirNameAndJoin) {
  struct Case {
    const char* path;
    const char* base;
    const char* dir;
  };
  for (const Case& c : {Case{"a/b", "b", "a"}, Case{"b", "b", "."}, Case{"/b", "b", "/"}, Case{"/", "/", "/"},
                        Case{"a/b//", "b", "a"}, Case{"a//b", "b", "a"}, Case{"/x/y z/", "y z", "/x"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(BaseName(c.path), c.base);
    EXPECT_EQ(DirName(c.path), c.dir);
  }
  EXPECT_EQ(JoinPath("/", "x"), "/x");
  EXPECT_EQ(JoinPath("a/", "x"), "a/x");
  EXPECT_EQ(JoinPath("a", "x"), "a/x");
}

TEST(FileOperationPaths, NumberedNamesKeepTheExtensionOfFilesOnly) {
  struct Case {
    const char* name;
    bool folder;
    const char* numbered;
  };
  for (const Case& c : {Case{"a.txt", false, "a (2).txt"}, Case{"a", false, "a (2)"},
                        Case{".hidden", false, ".hidden (2)"}, Case{"x.tar.gz", false, "x.tar (2).gz"},
                        Case{"dir.d", true, "dir.d (2)"}, Case{"été.txt", false, "été (2).txt"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NumberedName(c.name, 2, c.folder), c.numbered);
  }
  // Past the size limit the stem gives way, never the number: each number is another name.
  struct Cut {
    std::string name;
    unsigned n;
    bool folder;
    std::size_t max_size;
    std::string numbered;
  };
  const std::string long_stem(250, 'L');
  for (const Cut& c : {Cut{long_stem + ".txt", 2, false, 255, std::string(247, 'L') + " (2).txt"},
                       Cut{long_stem + ".txt", 12, false, 255, std::string(246, 'L') + " (12).txt"},
                       Cut{long_stem, 3, true, 245, std::string(241, 'L') + " (3)"},
                       Cut{"a." + long_stem, 2, false, 245, "a." + std::string(239, 'L') + " (2)"},
                       Cut{"ab\xc3\xa9.txt", 2, false, 11, "ab (2).txt"},
                       Cut{"short.txt", 2, false, 255, "short (2).txt"}}) {
    SCOPED_TRACE(c.numbered);
    EXPECT_EQ(NumberedName(c.name, c.n, c.folder, c.max_size), c.numbered);
  }
  EXPECT_EQ(ShortenedName(long_stem + ".txt", false, 245), std::string(241, 'L') + ".txt");
  EXPECT_EQ(ShortenedName("short.txt", false, 245), "short.txt");
  EXPECT_EQ(CutName("caf\xc3\xa9", 4), "caf");
  EXPECT_EQ(CutName("caf\xc3\xa9", 5), "caf\xc3\xa9");
  EXPECT_EQ(CutName("abc", 10), "abc");
}

TEST(FileOperationPaths, WildcardsInTheLastPart) {
  EXPECT_TRUE(HasWildcard("*.txt"));
  EXPECT_TRUE(HasWildcard("a?"));
  EXPECT_FALSE(HasWildcard("plain [x].txt"));
  EXPECT_TRUE(WildcardMatch("?.txt", "é.txt"));  // one character, two bytes
  EXPECT_FALSE(WildcardMatch("?.txt", "ab.txt"));
  EXPECT_TRUE(WildcardMatch("*.TXT", "a.txt"));
  EXPECT_TRUE(WildcardMatch("*.*", "no-dot"));
}

TEST(FileOperationLists, AnEmptyPathEndsTheList) {
  EXPECT_TRUE(ParseList(nullptr).empty());
  const char list[] = "a.txt\0b,c.txt\0\0after\0";
  EXPECT_EQ(ParseList(list), (std::vector<std::string>{"a.txt", "b,c.txt"}));
  const char empty[] = "\0";
  EXPECT_TRUE(ParseList(empty).empty());
}

TEST(FileOperationTrashInfo, PathsArePercentEncodedAndTheDateIsLocalTime) {
  struct Case {
    const char* path;
    const char* encoded;
  };
  for (const Case& c : {Case{"/home/u/a b.txt", "/home/u/a%20b.txt"}, Case{"/x/100%", "/x/100%25"},
                        Case{"/été", "/%C3%A9t%C3%A9"}, Case{"rel/a-b_c.d~", "rel/a-b_c.d~"},
                        Case{"/a#b?c&d\n", "/a%23b%3Fc%26d%0A"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PercentEncodePath(c.path), c.encoded);
  }
  std::time_t when = 0;
  struct tm local {};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 1;
  local.tm_mday = 29;
  local.tm_hour = 13;
  local.tm_min = 5;
  local.tm_sec = 9;
  local.tm_isdst = -1;
  when = std::mktime(&local);
  EXPECT_EQ(TrashInfoText("/t/a b", when), "[Trash Info]\nPath=/t/a%20b\nDeletionDate=2024-02-29T13:05:09\n");
}

TEST(TemporaryNames, CarryTheirWritersIdAndStartTimeSoThatALeftoverOfAnEndedOneIsKnown) {
  TemporaryNames names;
  const std::string name = names.Next("report.txt");
  EXPECT_EQ(name.rfind(".report.txt.~qop-", 0), 0u) << name;
  EXPECT_NE(names.Next("report.txt"), name);
  TemporaryOwner owner;
  ASSERT_TRUE(ParseTemporaryName(name, owner));
  EXPECT_EQ(owner.pid, static_cast<long>(::getpid()));
  EXPECT_FALSE(OwnerEnded(owner));  // this process
  // The same id with another start time is a process that reused the id.
  EXPECT_TRUE(OwnerEnded({owner.pid, owner.start + 1}));
  // A child that has exited.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(OwnerEnded({static_cast<long>(child), owner.start}));
  // A long name is cut to fit the name limit.
  EXPECT_LE(names.Next(std::string(300, 'a')).size(), 255u);
  // A name of the earlier form, without the start time: any process with its id may be its
  // writer, so only a missing one proves it ended.
  ASSERT_TRUE(ParseTemporaryName(".report.txt.~qop-" + std::to_string(::getpid()) + "-34", owner));
  EXPECT_FALSE(owner.start_known);
  EXPECT_FALSE(OwnerEnded(owner));
  ASSERT_TRUE(ParseTemporaryName(".report.txt.~qop-" + std::to_string(child) + "-34", owner));
  EXPECT_TRUE(OwnerEnded(owner));
  for (const char* other :
       {"report.txt", ".report.txt.~qop-12", ".x.~qop-12-34-5-6", ".x.~qop--1-2-3", "x.~qop-1-2-3",
        ".x.~qop-0-2-3", ".x.~qop-0-2", ".x.~qop-12-", ".x.~qop-12-3-", ".x.~qop-99999999999-1"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(ParseTemporaryName(other, owner));
  }
}

// A leftover is removed only on proof that its writer ended: /proc saying "no such process".
// A /proc that cannot be opened or read proves nothing, and the look leaves nothing open.
TEST(TemporaryNames, OnlyAMissingProcessProvesItsWriterEnded) {
  using Call = test::InjectedFaults::Call;
  TemporaryOwner self;
  ASSERT_TRUE(ParseTemporaryName(TemporaryNames().Next("a"), self));
  struct Case {
    Call call;
    int error;
    bool ended;
  };
  for (const Case& c :
       {Case{Call::kOpen, ENOENT, true}, Case{Call::kOpen, EACCES, false}, Case{Call::kOpen, EMFILE, false},
        Case{Call::kRead, EIO, false}, Case{Call::kRead, EINTR, false}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.call)) + " " + std::strerror(c.error));
    const int open_before = test::InjectedFaults::OpenDescriptors();
    test::InjectedFaults faults;
    faults.Fail(c.call, c.error, "/stat");
    const ScopedFileSystemCalls installed(faults);
    EXPECT_EQ(OwnerEnded(self), c.ended);
    EXPECT_EQ(faults.Injected(), 1);
    EXPECT_EQ(test::InjectedFaults::OpenDescriptors(), open_before);
  }
}

}  // namespace
}  // namespace quillon::platform::fileop
