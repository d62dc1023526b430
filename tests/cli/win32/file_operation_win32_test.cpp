// quillon.exe copy, move, rename and delete as a Windows user runs them: paths with "\" and
// drive roots, questions answered on standard input, the shell doing the work.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "run_tool_win32.h"
#include "support/temp_tree.h"

namespace quillon::test {
namespace {

// Runs the built tool against a temporary tree and checks three things: the exit code, pieces of
// the error text, and the files left on disk. GoogleTest builds a new fixture object for each
// test, so every test starts with its own src and dst folders. Steps inside a test do depend on
// order, since a later run meets the files an earlier one left. RunTool closes standard input
// after the given answer, so a question with no answer reads the end of input instead of hanging.
class FileOperationWin32Command : public ::testing::Test {
 protected:
  FileOperationWin32Command() {
    tree_.MakeDir("src");
    tree_.MakeDir("dst");
  }
  TempTree tree_;
};

TEST_F(FileOperationWin32Command, CopiesIntoAFolderAfterAskingToMakeIt) {
  const std::string a = tree_.WriteFile("src\\a.txt", "a");
  const std::string b = tree_.WriteFile("src\\日本.txt", "b");
  // Answering "n" must leave no folder behind, or the second run would not meet the same question.
  ToolResult r = RunTool({"copy", a, b, tree_.Path("new")}, "n\n");
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_NE(r.err.find("does not exist: make it as a folder"), std::string::npos) << r.err;
  EXPECT_FALSE(tree_.Exists("new"));

  r = RunTool({"copy", a, b, tree_.Path("new")}, "y\n");
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_EQ(tree_.Read("new\\a.txt"), "a");
  EXPECT_EQ(tree_.Read("new\\日本.txt"), "b");
}

TEST_F(FileOperationWin32Command, CollisionsAreAnsweredOnStandardInputOrByOptions) {
  const std::string a = tree_.WriteFile("src\\a.txt", "new");
  tree_.WriteFile("dst\\a.txt", "old");
  // A skipped item counts as not done, hence exit code 1 although the user chose it.
  ToolResult r = RunTool({"copy", a, tree_.Path("dst")}, "s\n");
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_NE(r.err.find("1 item not done (skipped)"), std::string::npos) << r.err;
  EXPECT_EQ(tree_.Read("dst\\a.txt"), "old");

  // "r" keeps both files: a.txt is taken, so the copy becomes "a (2).txt".
  r = RunTool({"copy", a, tree_.Path("dst")}, "r\n");
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_EQ(tree_.Read("dst\\a (2).txt"), "new");

  // Now "a (2).txt" is taken too, so the next free number is 3.
  r = RunTool({"copy", "--rename-on-collision", a, tree_.Path("dst")});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_EQ(tree_.Read("dst\\a (3).txt"), "new");

  r = RunTool({"copy", "--yes", a, tree_.Path("dst")});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_EQ(tree_.Read("dst\\a.txt"), "new");

  // Nobody to answer: nothing is overwritten, and the tool says what would have answered.
  tree_.WriteFile("dst\\a.txt", "old");
  r = RunTool({"copy", a, tree_.Path("dst")});
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_NE(r.err.find("--rename-on-collision would give the new item a free name"), std::string::npos)
      << r.err;
  // The source holds "new", so "old" here proves that the target was not replaced.
  EXPECT_EQ(tree_.Read("dst\\a.txt"), "old");
}

TEST_F(FileOperationWin32Command, MovesRenamesAndDeletes) {
  const std::string a = tree_.WriteFile("a.txt", "a");
  ToolResult r = RunTool({"move", a, tree_.Path("dst")});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_EQ(tree_.Read("dst\\a.txt"), "a");
  EXPECT_FALSE(tree_.Exists("a.txt"));

  // The new name is given without a folder, and the file stays in dst.
  r = RunTool({"rename", tree_.Path("dst\\a.txt"), "b.txt"});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_EQ(tree_.Read("dst\\b.txt"), "a");

  r = RunTool({"delete", tree_.Path("dst")}, "n\n");
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_TRUE(tree_.Exists("dst\\b.txt"));
  r = RunTool({"delete", "--yes", tree_.Path("dst")});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_FALSE(tree_.Exists("dst"));
}

TEST_F(FileOperationWin32Command, ADriveRootIsAFolderLikeAnyOther) {
  // The drive root is shared by everything on the machine, so the process id keeps simultaneous
  // runs apart.
  const std::string name = "quillon-root-" + std::to_string(::GetCurrentProcessId()) + ".txt";
  const std::string file = tree_.WriteFile(name, "root");
  // The backslash must stay: "C:" alone means the current folder on that drive, and drive + name
  // below adds no separator.
  const std::string drive = tree_.Root().substr(0, 3);  // "C:\"
  ToolResult r = RunTool({"copy", file, drive});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(drive) / name));
  // The copy lies outside the temporary tree, so the test deletes it itself.
  r = RunTool({"delete", "--yes", drive + name});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(drive) / name));
}

TEST_F(FileOperationWin32Command, AFailureNamesThePath) {
  // The target is missing as well, yet the error expected is the one about the source.
  const ToolResult r = RunTool({"copy", "--no-error-ui", tree_.Path("missing.txt"), tree_.Path("new")});
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_NE(r.err.find("missing.txt': it does not exist"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quillon::test
