// quillon.exe crc and find write Windows paths as they are: "\" is the delimiter there, and no
// name the system gives holds a character that would need an escape.
#include <gtest/gtest.h>

#include <string>

#include "run_tool_win32.h"
#include "support/temp_tree.h"

namespace quillon::test {
namespace {

TEST(PathsOnWindows, CrcWritesTheNameAsItIsOnAnUnmarkedLine) {
  TempTree tree;
  tree.MakeDir("sub dir");
  const std::string file = tree.WriteFile("sub dir/abc.txt", "abc");
  const ToolResult r = RunTool({"crc", "--standard", file});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_EQ(r.out, "352441c2  " + file + "\n");
}

TEST(PathsOnWindows, FindWritesPathsAndLongRecordsWithSingleDelimiters) {
  TempTree tree;
  tree.MakeDir("sub");
  const std::string file = tree.WriteFile("sub/caf\xC3\xA9.txt", "12");
  ToolResult r = RunTool({"find", "*.txt", tree.Root()});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_EQ(r.out, file + "\n");
  r = RunTool({"find", "--long", "--time-style", "iso", "*.txt", tree.Root()});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_EQ(r.out.rfind("caf\xC3\xA9.txt\t" + file + "\t", 0), 0u) << r.out;
}

}  // namespace
}  // namespace quillon::test
