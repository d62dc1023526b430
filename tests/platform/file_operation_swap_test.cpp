// A folder swapped for a symbolic link at the moment the engine is about to use it (the
// system-call seam runs the swap): in a source tree, in a target being filled, in the
// hidden folder a copy fills. Whatever the operation, nothing outside its trees is read,
// written or removed, and the swap is reported as a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "support/file_operation_fixture.h"

namespace quillon::platform {
namespace {

using fileop_test::FaultyCalls;
using fileop_test::FolderPathOf;
using fileop_test::RunOperation;
using fileop_test::ScriptedUi;
using test::TempTree;

// A private folder outside the trees, which no operation may touch.
class Private {
 public:
  explicit Private(const TempTree& tree) : tree_(tree) {
    tree_.MakeDir("private", 0700);
    tree_.WriteFile("private/secret", "secret", 0600);
    tree_.WriteFile("private/item", "private item", 0600);
    // Named as a folder of the trees is, so that a path that is followed finds something.
    tree_.MakeDir("private/deep", 0700);
    tree_.WriteFile("private/deep/secret", "secret", 0600);
  }
  std::string path() const { return tree_.Path("private"); }
  void ExpectUntouched() const {
    EXPECT_EQ(tree_.List("private"), (std::vector<std::string>{"deep/", "deep/secret", "item", "secret"}));
    EXPECT_EQ(tree_.Read("private/secret"), "secret");
    EXPECT_EQ(tree_.Read("private/item"), "private item");
  }

 private:
  const TempTree& tree_;
};

// Replaces the folder `path` with a link to `target`; what it held is kept aside.
void SwapForLink(const std::string& path, const std::string& target) {
  ASSERT_EQ(::rename(path.c_str(), (path + ".aside").c_str()), 0) << std::strerror(errno);
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << std::strerror(errno);
}

// A hook that swaps `folder` for a link to `target` once, just before the engine opens
// the entry `name` in the folder `in`.
void SwapBeforeOpening(FaultyCalls& calls, const std::string& in, const char* name, const std::string& folder,
                       const std::string& target) {
  calls.before_open = [=, done = false](int dir_fd, const char* path, int) mutable {
    const bool there = dir_fd == AT_FDCWD ? in + "/" + name == path
                                          : std::strcmp(path, name) == 0 && FolderPathOf(dir_fd) == in;
    if (done || !there) return;
    done = true;
    SwapForLink(folder, target);
  };
}

void MakeSource(const TempTree& tree, const std::string& at) {
  tree.MakeDir(at);
  tree.WriteFile(at + "/big", fileop_test::PatternBytes(256 * 1024));
  tree.MakeDir(at + "/sub");
  tree.WriteFile(at + "/sub/own", "own");
  tree.MakeDir(at + "/sub/deep");
  tree.WriteFile(at + "/sub/deep/own", "own");
}

TEST(FileOperationSwap, AFolderOfTheSourceSwappedForALinkIsNeverFollowed) {
  fileop_test::TmpfsMount mount;  // for the move across file systems
  struct Case {
    const char* name;
    std::uint32_t function;
    bool other_file_system;
    bool target_exists;  // a move onto an existing folder merges, item by item
  };
  // The swap comes as the folder is about to be opened, or once the engine is inside it
  // (about to open a folder in it).
  for (const bool inside : {false, true})
    for (const Case& c :
         {Case{"copy", FO_COPY, false, false}, Case{"copy into a folder that exists", FO_COPY, false, true},
          Case{"move merging on one file system", FO_MOVE, false, true},
          Case{"move across file systems", FO_MOVE, true, false}, Case{"delete", FO_DELETE, false, false}}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(inside ? "once inside" : "before it is opened");
      if (c.other_file_system && !mount.ok()) {
        std::printf("move across file systems left out: %s\n", mount.why_not().c_str());
        continue;
      }
      TempTree tree;
      const Private secret(tree);
      MakeSource(tree, "src");
      const std::string out = c.other_file_system ? mount.root() + "/out" : tree.Path("out");
      ::mkdir(out.c_str(), 0755);
      if (c.target_exists) {
        ::mkdir((out + "/src").c_str(), 0755);
        ::mkdir((out + "/src/sub").c_str(), 0755);
        ::mkdir((out + "/src/sub/deep").c_str(), 0755);
      }
      FaultyCalls calls;
      if (inside) {
        SwapBeforeOpening(calls, tree.Path("src/sub"), "deep", tree.Path("src/sub"), secret.path());
      } else {
        SwapBeforeOpening(calls, tree.Path("src"), "sub", tree.Path("src/sub"), secret.path());
      }
      ScriptedUi ui;
      const auto result =
          RunOperation(c.function, {tree.Path("src")},
                       c.function == FO_DELETE ? std::vector<std::string>{} : std::vector<std::string>{out},
                       FOF_NOCONFIRMATION, ui, calls);
      EXPECT_NE(result.code, 0) << "the swap went unreported";
      EXPECT_TRUE(tree.Exists("src/sub.aside"));  // the swap happened
      secret.ExpectUntouched();
      EXPECT_NE(TempTree::ReadPath(out + "/src/sub/secret"), "secret");
      EXPECT_NE(TempTree::ReadPath(out + "/src/secret"), "secret");
      EXPECT_NE(TempTree::ReadPath(out + "/src/sub/deep/secret"), "secret");
      if (c.other_file_system) test::RemoveAll(out);
    }
}

TEST(FileOperationSwap, AFolderOfTheTargetSwappedForALinkIsNeverWrittenThrough) {
  TempTree tree;
  const Private secret(tree);
  MakeSource(tree, "src");
  tree.WriteFile("src/sub/planted", "the user's file");
  tree.MakeDir("out");
  tree.MakeDir("out/src");
  tree.MakeDir("out/src/sub");
  for (const std::uint32_t function : {FO_COPY, FO_MOVE}) {
    SCOPED_TRACE(function == FO_COPY ? "copy" : "move");
    FaultyCalls calls;
    calls.renames_cross_devices = function == FO_MOVE;  // a move that has to copy
    SwapBeforeOpening(calls, tree.Path("out/src"), "sub", tree.Path("out/src/sub"), secret.path());
    ScriptedUi ui;
    const auto result =
        RunOperation(function, {tree.Path("src")}, {tree.Path("out")}, FOF_NOCONFIRMATION, ui, calls);
    EXPECT_NE(result.code, 0) << "the swap went unreported";
    EXPECT_TRUE(tree.Exists("out/src/sub.aside"));
    secret.ExpectUntouched();
    EXPECT_TRUE(tree.Exists("src/sub/planted"));  // a failed move keeps what it did not move
    ::unlink(tree.Path("out/src/sub").c_str());
    ::rename(tree.Path("out/src/sub.aside").c_str(), tree.Path("out/src/sub").c_str());
  }
}

TEST(FileOperationSwap, TheHiddenFolderACopyFillsSwappedForALinkIsReportedAndNothingLeaks) {
  TempTree tree;
  const Private secret(tree);
  MakeSource(tree, "src");
  tree.MakeDir("out");
  FaultyCalls calls;
  calls.no_clone = true;
  calls.no_copy_range = true;
  bool swapped = false;
  // While the large file is written, the hidden folder that holds it becomes a link.
  calls.after_write = [&](std::int64_t) {
    if (swapped) return;
    swapped = true;
    for (const std::string& name : tree.List("out"))
      if (name.find(".~qop-") != std::string::npos && name.find('/') == name.size() - 1)
        SwapForLink(tree.Path("out/" + name.substr(0, name.size() - 1)), secret.path());
  };
  ScriptedUi ui;
  const auto result = RunOperation(FO_COPY, {tree.Path("src")}, {tree.Path("out")}, 0, ui, calls, 64 * 1024);
  ASSERT_TRUE(swapped);
  EXPECT_NE(result.code, 0) << "the swap went unreported";
  secret.ExpectUntouched();
  EXPECT_FALSE(tree.Exists("out/src"));
}

TEST(FileOperationSwap, AnItemWhoseFolderIsSwappedAfterItWasListedIsNotDeletedOrTrashed) {
  for (const bool to_trash : {false, true}) {
    SCOPED_TRACE(to_trash ? "trash" : "delete");
    TempTree tree;
    const Private secret(tree);
    test::ScopedEnv data("XDG_DATA_HOME", tree.Path("data"));
    tree.MakeDir("a");
    tree.WriteFile("a/item", "mine");
    FaultyCalls calls;
    // Once the request is planned, the folder that holds the item becomes a link to a
    // folder that holds an item of the same name.
    calls.before_open = [&, done = false](int dir_fd, const char* path, int) mutable {
      if (done || dir_fd != AT_FDCWD || tree.Path("a") != path) return;
      done = true;
      SwapForLink(tree.Path("a"), secret.path());
    };
    ScriptedUi ui;
    const auto result = RunOperation(FO_DELETE, {tree.Path("a/item")}, {},
                                     FOF_NOCONFIRMATION | (to_trash ? FOF_ALLOWUNDO : 0), ui, calls);
    EXPECT_NE(result.code, 0) << "the swap went unreported";
    secret.ExpectUntouched();
    EXPECT_FALSE(tree.Exists("data/Trash/files/item"));
  }
}

}  // namespace
}  // namespace quillon::platform
