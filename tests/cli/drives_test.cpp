// quillon drives as a user runs it: the list, its long records, the kinds filter, a wrong
// kind, and --watch printing the list again when a file system is mounted (in a private
// mount namespace of this test, skipped where it cannot be made).
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cstring>

#include "run_tool.h"
#include "support/temp_tree.h"

namespace quillon::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// This thread's own mount namespace; why not, when it cannot be had.
std::string IsolateMounts() {
  if (::unshare(CLONE_NEWNS) != 0)
    return std::string("cannot make a private mount namespace: ") + std::strerror(errno);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("cannot make the mounts private: ") + std::strerror(errno);
  return {};
}

TEST(DrivesCommand, ListsTheRootAsCFirst) {
  const ToolResult plain = RunTool({"drives"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  ASSERT_FALSE(plain.out.empty());
  EXPECT_EQ(Lines(plain.out)[0], "C: / (C:)");
  const ToolResult records = RunTool({"drives", "--long", "--types", "fixed"});
  ASSERT_EQ(records.exitCode, 0) << records.err;
  EXPECT_EQ(Lines(records.out)[0].substr(0, 8), "C\tfixed\t");
  for (const std::string& line : Lines(records.out)) {
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4) << line;
    EXPECT_NE(line.find("\tfixed\t"), std::string::npos) << line;
  }
  EXPECT_EQ(RunTool({"drives", "--types", "none"}).out, "") << "no letter is without a mount";
}

TEST(DrivesCommand, AWrongKindIsAUsageError) {
  const ToolResult r = RunTool({"drives", "--types", "fixed,floppy"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("unknown kind 'floppy'"), std::string::npos) << r.err;
  EXPECT_EQ(RunTool({"drives", "extra"}).exitCode, 2);
}

TEST(DrivesCommand, NamesComeOutWholeAndEscapedInRecords) {
  if (const std::string why = IsolateMounts(); !why.empty()) GTEST_SKIP() << why;
  const TempTree tree;
  const std::string point = tree.MakeDir("new\nline");
  ASSERT_EQ(::mount("quillon", point.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
  const ToolResult r = RunTool({"drives", "--long", "--types", "ramdisk"});
  ::umount2(point.c_str(), 0);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\tramdisk\t\tnew\\nline ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(tree.Root() + "/new\\nline\n"), std::string::npos) << r.out;
}

TEST(DrivesCommand, WatchPrintsTheListAgainAfterAMount) {
  if (const std::string why = IsolateMounts(); !why.empty()) GTEST_SKIP() << why;
  const TempTree tree;
  const std::string point = tree.MakeDir("watched");
  const size_t count = Lines(RunTool({"drives"}).out).size();
  RunningTool tool({"drives", "--watch"});
  for (size_t i = 0; i < count; ++i) EXPECT_NE(tool.ReadLine(), "");
  ASSERT_EQ(::mount("quillon", point.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
  EXPECT_EQ(tool.ReadLine(), "") << "the lists are apart by an empty line";
  std::vector<std::string> again;
  for (size_t i = 0; i <= count; ++i) again.push_back(tool.ReadLine());
  EXPECT_EQ(again[0], "C: / (C:)");
  EXPECT_TRUE(std::any_of(again.begin(), again.end(),
                          [](const std::string& l) { return l.find(": watched (") != std::string::npos; }));
  // Closed output ends the tool at its next list.
  tool.CloseOutput();
  ::umount2(point.c_str(), 0);
  EXPECT_NE(tool.Wait().exitCode, -1);
}

}  // namespace
}  // namespace quillon::test
