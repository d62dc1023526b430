// quillon.exe trash over the recycle bin as the shell keeps it. Under wine the bin is the
// freedesktop trash of $XDG_DATA_HOME: each test points the tool at a fresh one inside the
// test run's own (whose path names "quillon"), and skips anywhere else, where the bin would be
// the user's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "run_tool_win32.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"

namespace quillon::test {
namespace {

// "2024-07-03 11:46:40"
bool IsDateAndTime(const std::string& text) {
  const std::string shape = "dddd-dd-dd dd:dd:dd";
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i]) return false;
  return true;
}

class TrashWin32Command : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home == nullptr || data_home[0] != '/' ||
        std::string(data_home).find("quillon") == std::string::npos)
      GTEST_SKIP() << "XDG_DATA_HOME names no test folder: the recycle bin would be the user's own";
    std::string windows_form = "Z:" + std::string(data_home);
    std::replace(windows_form.begin(), windows_form.end(), '/', '\\');
    bin_home_.emplace(windows_form);
    std::string unix_form = bin_home_->Root().substr(2);
    std::replace(unix_form.begin(), unix_form.end(), '\\', '/');
    env_.emplace("XDG_DATA_HOME", unix_form);
  }

  ToolResult Trash(std::vector<std::string> args) {
    args.insert(args.begin(), "trash");
    return RunTool(args);
  }

  std::optional<TempTree> bin_home_;
  std::optional<ScopedEnv> env_;
  TempTree tree_;
};

TEST_F(TrashWin32Command, ListsRestoresAndEmptiesWhatADeleteWithUndoPutInTheBin) {
  const std::string file = tree_.WriteFile("report.txt", "keep");
  tree_.MakeDir("folder");
  tree_.WriteFile("folder/inner.txt", "in");
  const std::string folder = tree_.Path("folder");
  ToolResult r = RunTool({"delete", "--undo", "--yes", file, folder});
  ASSERT_EQ(r.exitCode, 0u) << r.err;
  ASSERT_FALSE(tree_.Exists("report.txt"));

  r = Trash({"summary"});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_EQ(r.out.rfind("2 items, ", 0), 0u) << r.out;
  r = Trash({"list"});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  // "YYYY-MM-DD HH:MM:SS PATH", each item once.
  for (const std::string& path : {file, folder}) {
    const size_t at = r.out.find(" " + path + "\n");
    ASSERT_NE(at, std::string::npos) << r.out;
    const size_t line = r.out.rfind('\n', at) == std::string::npos ? 0 : r.out.rfind('\n', at) + 1;
    EXPECT_TRUE(IsDateAndTime(r.out.substr(line, at - line))) << r.out;
    EXPECT_EQ(r.out.find(" " + path + "\n", at + 1), std::string::npos) << r.out;
  }
  EXPECT_EQ(Trash({"list", "--older-than", "1"}).out, "");  // all deleted today

  // Nothing is overwritten; the path may be typed in any letter case.
  tree_.WriteFile("report.txt", "new");
  r = Trash({"restore", tree_.Path("REPORT.TXT"), tree_.Path("missing.txt")});
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_NE(r.err.find("it exists, and nothing is overwritten"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing in the recycle bin was deleted from"), std::string::npos) << r.err;
  EXPECT_EQ(tree_.Read("report.txt"), "new");
  RemoveAll(file);
  r = Trash({"restore", file, folder + "\\"});  // a folder named as the shell completes it
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_EQ(tree_.Read("report.txt"), "keep");
  EXPECT_EQ(tree_.Read("folder/inner.txt"), "in");

  r = RunTool({"delete", "--undo", "--yes", file});
  ASSERT_EQ(r.exitCode, 0u) << r.err;
  r = Trash({"empty"});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_EQ(Trash({"list"}).out, "");
  EXPECT_EQ(Trash({"summary"}).out, "0 items, 0 bytes\n");
  EXPECT_EQ(Trash({"restore", file}).exitCode, 1u);
}

TEST_F(TrashWin32Command, WrongArgumentsAreUsageErrors) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "extra"},
                                               {"restore"},
                                               {"empty", "--older-than", "-1"},
                                               {"summary", "x"},
                                               {"list", "--older-than", "soon"}}) {
    const ToolResult r = Trash(args);
    EXPECT_EQ(r.exitCode, 2u) << args[0] << " " << r.err;
  }
}

}  // namespace
}  // namespace quillon::test
