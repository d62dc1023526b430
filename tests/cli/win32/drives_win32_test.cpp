// quillon.exe drives: the system's drives, the one holding the temporary folder among them.
#include <gtest/gtest.h>

#include <cctype>

#include "run_tool_win32.h"
#include "support/temp_tree.h"

namespace quillon::test {
namespace {

TEST(DrivesWin32Command, ListsTheDriveOfTheTemporaryFolder) {
  const TempTree tree;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(tree.Root()[0])));
  ToolResult r = RunTool({"drives"});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_NE(r.out.find(std::string(1, letter) + ": "), std::string::npos) << r.out;
  r = RunTool({"drives", "--long", "--types", "fixed,removable,remote,ramdisk"});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_NE(r.out.find(std::string(1, letter) + "\t"), std::string::npos) << r.out;
  // Windows tells of no drive change through a descriptor.
  r = RunTool({"drives", "--watch"});
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_NE(r.err.find("cannot watch"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quillon::test
