// TFOperation on Windows: the requests it builds, carried out by the shell itself
// (SHFileOperationW), with the shell's windows kept shut by the flags.
#include <gtest/gtest.h>
#include <process.h>

#include <cstdlib>
#include <filesystem>

#include "quillon/f_operation.h"
#include "support/temp_tree.h"

namespace quillon {
namespace {

using F = TOperationFlag;

// No window of the shell can ask or show anything while a test runs.
const TOpFlag kQuiet{F::ofNoConfimation, F::ofSilent, F::ofNoErrorUI, F::ofNoConfirmMkDir};

class FOperationWin32Test : public ::testing::Test {
 protected:
  FOperationWin32Test() {
    tree_.MakeDir("src");
    tree_.MakeDir("dst");
  }
  bool Run(TFileOperation operation, TOpFlag flags, std::initializer_list<std::string> sources,
           std::initializer_list<std::string> targets = {}) {
    op_.SetOperation(operation);
    op_.SetFlags(flags);
    op_.Source()->Clear();
    op_.Distination()->Clear();
    for (const std::string& source : sources) op_.Source()->Add(source);
    for (const std::string& target : targets) op_.Distination()->Add(target);
    return op_.Execute();
  }

  test::TempTree tree_;
  TFOperation op_{nullptr};
};

TEST_F(FOperationWin32Test, CopiesMovesRenamesAndDeletesNamesOfAnyScript) {
  const std::string cjk = tree_.WriteFile("src\\日本語.txt", "nihon");
  const std::string comma = tree_.WriteFile("src\\with, comma.txt", "comma");
  ASSERT_TRUE(Run(TFileOperation::oCopy, kQuiet, {cjk, comma}, {tree_.Path("dst")}));
  EXPECT_EQ(tree_.Read("dst\\日本語.txt"), "nihon");
  EXPECT_EQ(tree_.Read("dst\\with, comma.txt"), "comma");
  EXPECT_TRUE(tree_.Exists("src\\日本語.txt"));
  EXPECT_FALSE(op_.Aborted());

  // "/" is a delimiter too, and a move of a folder takes what it holds.
  std::string slashed = tree_.Path("dst");
  for (char& c : slashed)
    if (c == '\\') c = '/';
  ASSERT_TRUE(Run(TFileOperation::oMove, kQuiet, {slashed}, {tree_.Path("moved")}));
  EXPECT_EQ(tree_.Read("moved\\日本語.txt"), "nihon");
  EXPECT_FALSE(tree_.Exists("dst"));

  ASSERT_TRUE(Run(TFileOperation::oRename, kQuiet, {tree_.Path("moved\\日本語.txt")},
                  {tree_.Path("moved\\Ελληνικά.txt")}));
  EXPECT_EQ(tree_.Read("moved\\Ελληνικά.txt"), "nihon");

  // A delete sends no target list, whatever Distination holds.
  ASSERT_TRUE(Run(TFileOperation::oDelete, kQuiet, {tree_.Path("moved")}, {tree_.Path("src")}));
  EXPECT_FALSE(tree_.Exists("moved"));
  EXPECT_TRUE(tree_.Exists("src\\with, comma.txt"));
}

TEST_F(FOperationWin32Test, ARequestThatFailsIsFalse) {
  EXPECT_FALSE(Run(TFileOperation::oCopy, kQuiet, {tree_.Path("missing.txt")}, {tree_.Path("new")}));
  EXPECT_FALSE(tree_.Exists("new"));
  // An empty line ends the list: what follows it is not part of the request.
  const std::string kept = tree_.WriteFile("kept.txt");
  EXPECT_TRUE(Run(TFileOperation::oDelete, kQuiet, {tree_.WriteFile("gone.txt"), "", kept}));
  EXPECT_FALSE(tree_.Exists("gone.txt"));
  EXPECT_TRUE(tree_.Exists("kept.txt"));
}

// Wine's shell ignores FOF_RENAMEONCOLLISION; the engine gives the free names itself.
TEST_F(FOperationWin32Test, RenameOnCollisionGivesEveryTakenNameAFreeOne) {
  const std::string file = tree_.WriteFile("src\\report.txt", "new");
  tree_.MakeDir("src\\photos");
  tree_.MakeDir("dst\\photos");
  tree_.WriteFile("src\\photos\\1.jpg", "jpg");
  tree_.WriteFile("dst\\report.txt", "old");
  tree_.WriteFile("dst\\report (2).txt", "older");
  tree_.WriteFile("dst\\photos\\1.jpg", "old jpg");
  ASSERT_TRUE(Run(TFileOperation::oCopy, (kQuiet | TOpFlag{F::ofRenameOnCollision}),
                  {file, tree_.Path("src\\photos")}, {tree_.Path("dst")}));
  EXPECT_EQ(tree_.Read("dst\\report.txt"), "old");
  EXPECT_EQ(tree_.Read("dst\\report (2).txt"), "older");
  EXPECT_EQ(tree_.Read("dst\\report (3).txt"), "new");
  EXPECT_EQ(tree_.Read("dst\\photos\\1.jpg"), "old jpg");
  EXPECT_EQ(tree_.Read("dst\\photos (2)\\1.jpg"), "jpg");
  // A copy onto itself is a collision too.
  ASSERT_TRUE(
      Run(TFileOperation::oCopy, (kQuiet | TOpFlag{F::ofRenameOnCollision}), {file}, {tree_.Path("src")}));
  EXPECT_EQ(tree_.Read("src\\report (2).txt"), "new");
}

// Under wine the recycle bin is the freedesktop trash of $XDG_DATA_HOME, which the test's
// environment points into a temporary folder; anywhere else the bin is the user's own.
TEST_F(FOperationWin32Test, DeleteWithUndoGoesIntoTheRecycleBin) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home == nullptr || std::string(data_home).find("quillon") == std::string::npos)
    GTEST_SKIP() << "XDG_DATA_HOME names no test folder: the recycle bin would be the user's own";
  const std::filesystem::path trash =
      std::filesystem::path("Z:" + std::string(data_home)).make_preferred() / "Trash";
  // A name of its own, so that nothing an earlier run left in the bin can answer for it.
  const std::string name = "undo-me-" + std::to_string(::_getpid()) + ".txt";
  const std::string file = tree_.WriteFile(name, "keep me");
  ASSERT_TRUE(Run(TFileOperation::oDelete, (kQuiet | TOpFlag{F::ofAllowUndo}), {file}));
  EXPECT_FALSE(tree_.Exists(name));
  const std::u8string in_bin = (trash / "files" / name).u8string();
  EXPECT_EQ(test::TempTree::ReadPath(std::string(in_bin.begin(), in_bin.end())), "keep me");
  EXPECT_TRUE(std::filesystem::exists(trash / "info" / (name + ".trashinfo")));
  std::error_code ignored;
  std::filesystem::remove(trash / "files" / name, ignored);
  std::filesystem::remove(trash / "info" / (name + ".trashinfo"), ignored);
}

}  // namespace
}  // namespace quillon
