// Moving and renaming with the file-operation engine, on temporary trees; across file
// systems both through the system-call seam and on a real tmpfs (as root).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/file_operation_fixture.h"

namespace quillon::platform {
namespace {

using fileop_test::FaultyCalls;
using fileop_test::RunOperation;
using fileop_test::ScriptedUi;
using test::TempTree;

// The two files get different modes and one of them spans 200 KiB, so a copy that loses modes or
// stops early shows up. The link is relative: from sub, "../a" resolves to the file a of the same
// tree, so it stays valid when the tree is moved as a whole.
void MakeSampleTree(const TempTree& tree, const std::string& at) {
  tree.MakeDir(at);
  tree.WriteFile(at + "/a", "alpha", 0640);
  tree.MakeDir(at + "/sub");
  tree.WriteFile(at + "/sub/b", fileop_test::PatternBytes(200 * 1024), 0600);
  tree.Symlink(at + "/sub/link", "../a");
}

TEST(FileOperationMove, WithinAFileSystemItIsARename) {
  TempTree tree;
  MakeSampleTree(tree, "src");
  // The inode tells a rename from a copy. A copy made beside a source that still exists must have
  // another inode, while a rename keeps this one.
  const ino_t inode = tree.LStat("src/sub/b").st_ino;
  ScriptedUi ui;
  // The target folder does not exist yet. The source goes inside it, as out/src, instead of taking
  // the name out.
  const auto result = RunOperation(FO_MOVE, {tree.Path("src")}, {tree.Path("out")}, FOF_NOCONFIRMMKDIR, ui);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_FALSE(tree.Exists("src"));
  EXPECT_EQ(tree.List("out"),
            (std::vector<std::string>{"src/", "src/a", "src/sub/", "src/sub/b", "src/sub/link"}));
  EXPECT_EQ(tree.LStat("out/src/sub/b").st_ino, inode);
}

TEST(FileOperationMove, AFolderMergesIntoAnExistingOneAndSkippedItemsStayBehind) {
  TempTree tree;
  tree.MakeDir("src");
  tree.MakeDir("src/d");
  tree.WriteFile("src/d/clash", "new");
  tree.WriteFile("src/d/fresh", "fresh");
  tree.MakeDir("out");
  tree.MakeDir("out/d");
  tree.WriteFile("out/d/clash", "old");
  ScriptedUi ui;
  // One answer is enough: of the two files in src/d only clash has a counterpart in out/d, and
  // fresh moves without a question.
  ui.collision_answers = {{CollisionAction::kSkip, false}};
  const auto result = RunOperation(FO_MOVE, {tree.Path("src/d")}, {tree.Path("out")}, 0, ui);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  // A skip is no failure, so the code stays 0; aborted is what tells the caller that something was
  // left out.
  EXPECT_TRUE(result.aborted);
  EXPECT_EQ(tree.List("out"), (std::vector<std::string>{"d/", "d/clash", "d/fresh"}));
  EXPECT_EQ(tree.Read("out/d/clash"), "old");
  // The source folder d survives as well, because it still holds the skipped file.
  EXPECT_EQ(tree.List("src"), (std::vector<std::string>{"d/", "d/clash"}));  // the skipped file is kept
}

TEST(FileOperationMove, AcrossFileSystemsItCopiesKeepsModesAndTimesThenRemovesTheSource) {
  TempTree tree;
  MakeSampleTree(tree, "src");
  // The first entry is the access time, the second the modification time. The modification time
  // lies far in the past, so a copy that is merely stamped with the current time fails the check
  // below.
  const struct timespec times[2] = {{1, 0}, {1234567890, 42}};
  ::utimensat(AT_FDCWD, tree.Path("src/sub/b").c_str(), times, 0);
  const std::string data = tree.Read("src/sub/b");
  FaultyCalls calls;
  // The rename is made to fail as if the target were on another device, so the move has to copy
  // although both trees share one temporary folder.
  calls.renames_cross_devices = true;
  ScriptedUi ui;
  const auto result =
      RunOperation(FO_MOVE, {tree.Path("src")}, {tree.Path("out")}, FOF_NOCONFIRMMKDIR, ui, calls);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_FALSE(tree.Exists("src"));
  EXPECT_EQ(tree.List("out"),
            (std::vector<std::string>{"src/", "src/a", "src/sub/", "src/sub/b", "src/sub/link"}));
  EXPECT_EQ(tree.Read("out/src/sub/b"), data);
  // The mask drops the file type and keeps the permission bits together with the set-user-ID,
  // set-group-ID and sticky bits.
  EXPECT_EQ(tree.LStat("out/src/sub/b").st_mode & 07777, 0600u);
  EXPECT_EQ(tree.LStat("out/src/sub/b").st_mtim.tv_sec, 1234567890);
  EXPECT_TRUE(S_ISLNK(tree.LStat("out/src/sub/link").st_mode));
}

TEST(FileOperationMove, AcrossFileSystemsEveryItemKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives files to another user";
  TempTree tree;
  MakeSampleTree(tree, "src");
  tree.WriteFile("src/tool", "#!/bin/sh\n", 0755);
  // The umask applies to the mode given here: 022 leaves 0640 as it is, but 077 would make it 0600
  // and break the mode check at the end.
  ASSERT_EQ(::mkfifo(tree.Path("src/sub/fifo").c_str(), 0640), 0);
  const uid_t nobody = 65534;
  // lchown changes the link itself. chown would follow it to src/a, and the owner of the link
  // would go untested.
  for (const char* item :
       {"src", "src/a", "src/sub", "src/sub/b", "src/sub/link", "src/sub/fifo", "src/tool"})
    ASSERT_EQ(::lchown(tree.Path(item).c_str(), nobody, nobody), 0) << item;
  ASSERT_EQ(::chmod(tree.Path("src/tool").c_str(), 04755), 0);  // after the owner, which clears it
  FaultyCalls calls;
  calls.renames_cross_devices = true;
  ScriptedUi ui;
  const auto result =
      RunOperation(FO_MOVE, {tree.Path("src")}, {tree.Path("out")}, FOF_NOCONFIRMMKDIR, ui, calls);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  for (const char* item : {"out/src", "out/src/a", "out/src/sub", "out/src/sub/b", "out/src/sub/link",
                           "out/src/sub/fifo", "out/src/tool"}) {
    SCOPED_TRACE(item);
    EXPECT_EQ(tree.LStat(item).st_uid, nobody);
    EXPECT_EQ(tree.LStat(item).st_gid, nobody);
  }
  // The copy faces the same order as the setup above: changing the owner of an executable clears
  // the set-user-ID bit, so the mode has to be applied, or applied again, after the owner.
  EXPECT_EQ(tree.LStat("out/src/tool").st_mode & 07777, 04755u);
  EXPECT_EQ(tree.LStat("out/src/sub/fifo").st_mode & 07777, 0640u);
  EXPECT_EQ(tree.LStat("out/src/a").st_mode & 07777, 0640u);
}

TEST(FileOperationMove, AFailureAcrossFileSystemsRemovesOnlySourcesWhoseCopiesAreComplete) {
  TempTree tree;
  tree.MakeDir("src");
  tree.WriteFile("src/1-small", "small");
  const std::string big = fileop_test::PatternBytes(1 << 20);
  tree.WriteFile("src/2-big", big);
  FaultyCalls calls;
  calls.renames_cross_devices = true;
  // The limit falls inside the second file: the 5 bytes of the first fit easily, while the 1 MiB
  // of the second cannot be written in full once writes fail after 512 KiB.
  calls.fail_writes_after_bytes = 512 * 1024;
  calls.write_errno = EIO;
  ScriptedUi ui;
  const auto result = RunOperation(FO_MOVE, {tree.Path("src/1-small"), tree.Path("src/2-big")},
                                   {tree.Path("out")}, FOF_NOCONFIRMMKDIR, ui, calls);
  EXPECT_EQ(result.code, EIO);
  // The half-written copy must leave nothing under its own name or a temporary one. The first file
  // stays moved: a later failure does not undo a source that was completed before it.
  EXPECT_EQ(tree.List("out"), (std::vector<std::string>{"1-small"}));
  EXPECT_EQ(tree.List("src"), (std::vector<std::string>{"2-big"}));
  EXPECT_EQ(tree.Read("src/2-big"), big);
  EXPECT_EQ(tree.Read("out/1-small"), "small");
}

TEST(FileOperationMove, ACancelAcrossFileSystemsKeepsTheSourceAndLeavesNoHalfCopy) {
  TempTree tree;
  const std::string big = fileop_test::PatternBytes(2 << 20);
  tree.WriteFile("big", big);
  FaultyCalls calls;
  calls.renames_cross_devices = true;
  // A clone could finish the file in a single step. Without it the 2 MiB have to be transferred as
  // data, which gives the cancel a moment in the middle of the file.
  calls.no_clone = true;
  ScriptedUi ui;
  ui.shows_progress = true;
  ui.cancel_after_updates = 6;
  const auto result =
      RunOperation(FO_MOVE, {tree.Path("big")}, {tree.Path("out")}, FOF_NOCONFIRMMKDIR, ui, calls);
  EXPECT_EQ(result.code, kFileOperationCancelled);
  EXPECT_TRUE(result.aborted);
  // The listing would also show a temporary file, so this rules out leftovers under any name.
  EXPECT_EQ(tree.List("out"), std::vector<std::string>{});
  EXPECT_EQ(tree.Read("big"), big);
}

// If a source were removed while its copy was still in the page cache, a crash could lose both.
// The test therefore checks the order of calls and not just the final trees.
TEST(FileOperationMove, AcrossFileSystemsSourcesGoOnlyOnceTheirCopiesAreOnDisk) {
  TempTree tree;
  tree.WriteFile("a", "a");
  tree.MakeDir("d");
  tree.WriteFile("d/b", "b");
  tree.WriteFile("d/c", "c");
  FaultyCalls calls;
  calls.renames_cross_devices = true;
  ScriptedUi ui;
  const auto result = RunOperation(FO_MOVE, {tree.Path("a"), tree.Path("d")}, {tree.Path("out")},
                                   FOF_NOCONFIRMMKDIR, ui, calls);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_EQ(tree.List(), (std::vector<std::string>{"out/", "out/a", "out/d/", "out/d/b", "out/d/c"}));
  // One flush of the file system per batch instead of one per file, always before the
  // sources it covers go; the folder goes after its files.
  EXPECT_EQ(calls.fsyncs, 0);
  // Events carry the last part of a path, so b and c are d/b and d/c. The one sync stands before
  // the removals of both sources that were passed in.
  EXPECT_EQ(calls.events, (std::vector<std::string>{"sync", "unlink a", "unlink b", "unlink c", "unlink d"}));
}

TEST(FileOperationMove, AcrossFileSystemsASourceIsKeptWhenItsCopyMayNotBeOnDisk) {
  // A sync_errno of 0 lets the flush succeed. The flush covers both sources, so its failure keeps
  // both; the check for a change is made per source, so a stays and b still goes.
  struct Case {
    const char* name;
    int sync_errno;
    bool change_a;
    int code;
    std::vector<std::string> sources_left;
  };
  for (const Case& c : {Case{"the flush fails", EIO, false, EIO, {"a", "b"}},
                        Case{"a source changed after it was copied", 0, true, EAGAIN, {"a"}}}) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.MakeDir("src");
    tree.WriteFile("src/a", "a");
    tree.WriteFile("src/b", "b");
    FaultyCalls calls;
    calls.renames_cross_devices = true;
    calls.sync_errno = c.sync_errno;
    // The hook runs when the copies have been made but no source has been removed. The new text
    // also changes the size, from 1 byte to 10.
    if (c.change_a) calls.before_sync = [&tree] { tree.WriteFile("src/a", "a, changed"); };
    ScriptedUi ui;
    const auto result = RunOperation(FO_MOVE, {tree.Path("src/a"), tree.Path("src/b")}, {tree.Path("out")},
                                     FOF_NOCONFIRMMKDIR, ui, calls);
    EXPECT_EQ(result.code, c.code) << result.failure.reason;
    EXPECT_EQ(tree.List("src"), c.sources_left);
    // Neither case takes back the copies: a kept source exists in both places, which loses
    // nothing.
    EXPECT_EQ(tree.List("out"), (std::vector<std::string>{"a", "b"}));
    if (c.change_a) {
      EXPECT_EQ(tree.Read("src/a"), "a, changed");
    }
  }
}

// No faults are injected here, so the kernel itself refuses the rename. This holds even where the
// temporary tree lies on a tmpfs, since a rename does not cross from one mount to another.
TEST(FileOperationMove, AcrossARealTmpfsMount) {
  fileop_test::TmpfsMount mount;
  if (!mount.ok()) GTEST_SKIP() << mount.why_not();
  TempTree tree;
  MakeSampleTree(tree, "src");
  const std::string data = tree.Read("src/sub/b");
  ScriptedUi ui;
  const auto result =
      RunOperation(FO_MOVE, {tree.Path("src")}, {mount.root() + "/out"}, FOF_NOCONFIRMMKDIR, ui);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_FALSE(tree.Exists("src"));
  // The target lies outside the tree, so it is read by its full path.
  EXPECT_EQ(test::TempTree::ReadPath(mount.root() + "/out/src/sub/b"), data);
  EXPECT_EQ(test::TempTree::ReadPath(mount.root() + "/out/src/a"), "alpha");
}

TEST(FileOperationRename, RenamesInPlaceWithCollisionsSettledAsForACopy) {
  // Each row gives the answers to collisions and the whole folder afterwards. With
  // FOF_RENAMEONCOLLISION no answer is needed: the taken name is kept and old.txt becomes "taken
  // (2)".
  struct Case {
    const char* name;
    FILEOP_FLAGS flags;
    std::vector<CollisionAnswer> answers;
    std::vector<std::string> listing;
    int code;
  };
  const std::vector<Case> cases = {
      {"free name", 0, {}, {"new.txt", "other"}, 0},
      {"asked, overwrite", 0, {{CollisionAction::kOverwrite, false}}, {"other", "taken"}, 0},
      {"asked, skip", 0, {{CollisionAction::kSkip, false}}, {"old.txt", "other", "taken"}, 0},
      {"rename on collision", FOF_RENAMEONCOLLISION, {}, {"other", "taken", "taken (2)"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.WriteFile("old.txt", "old");
    tree.WriteFile("other", "other");
    // The label of a row decides the setup: for any row not called "free name" the target name is
    // created first. Changing that label, or adding another row without a collision, needs a
    // change here too.
    const bool clash = std::string(c.name) != "free name";
    if (clash) tree.WriteFile("taken", "taken");
    ScriptedUi ui;
    ui.collision_answers = c.answers;
    // The new name is given without a folder and is taken to be in the folder of the source.
    const auto result =
        RunOperation(FO_RENAME, {tree.Path("old.txt")}, {clash ? "taken" : "new.txt"}, c.flags, ui);
    EXPECT_EQ(result.code, c.code) << result.failure.reason;
    EXPECT_EQ(tree.List(), c.listing);
  }
}

TEST(FileOperationRename, ARenameStaysInItsFolderAndNeedsOneNamePerSource) {
  TempTree tree;
  tree.WriteFile("a", "a");
  tree.MakeDir("elsewhere");
  ScriptedUi ui;
  // A rename does not turn into a move, even when the other folder exists on the same file system.
  EXPECT_EQ(RunOperation(FO_RENAME, {tree.Path("a")}, {tree.Path("elsewhere/b")}, 0, ui).code, EINVAL);
  EXPECT_EQ(RunOperation(FO_RENAME, {tree.Path("a")}, {}, 0, ui).code, EINVAL);
  EXPECT_EQ(RunOperation(FO_RENAME, {tree.Path("a")}, {".."}, 0, ui).code, EINVAL);
  EXPECT_EQ(RunOperation(FO_RENAME, {tree.Path("missing")}, {"b"}, 0, ui).code, ENOENT);
  // This has to come before the successful rename below: it shows that the four refused requests
  // changed nothing.
  EXPECT_EQ(tree.List(), (std::vector<std::string>{"a", "elsewhere/"}));
  // A full path in the same folder is a plain rename.
  EXPECT_EQ(RunOperation(FO_RENAME, {tree.Path("a")}, {tree.Path("b c")}, 0, ui).code, 0);
  EXPECT_EQ(tree.Read("b c"), "a");
}

TEST(FileOperationRename, AFailedItemIsSkippedTriedAgainOrStopsTheRest) {
  // The field questions counts how often the UI is asked, so a retry adds one. A skipped item
  // counts in both skipped and not_done. Cancelling leaves all three undone, including a, which
  // stands before the missing b: the missing source is found before any rename is made.
  // FOF_NOERRORUI gives the same outcome and leaves the scripted skip unused.
  struct Case {
    const char* name;
    FILEOP_FLAGS flags;
    std::vector<FailureAction> answers;
    std::size_t questions;
    std::vector<std::string> listing;
    int code;
    std::uint64_t skipped;
    std::uint64_t not_done;
  };
  // "b" is missing among three sources.
  const std::vector<Case> cases = {
      {"skipped", 0, {FailureAction::kSkip}, 1, {"a2", "c2"}, 0, 1, 1},
      {"tried again, then skipped",
       0,
       {FailureAction::kRetry, FailureAction::kSkip},
       2,
       {"a2", "c2"},
       0,
       1,
       1},
      {"cancelled", 0, {FailureAction::kCancel}, 1, {"a", "c"}, ENOENT, 0, 3},
      {"not asked", FOF_NOERRORUI, {FailureAction::kSkip}, 0, {"a", "c"}, ENOENT, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.WriteFile("a", "a");
    tree.WriteFile("c", "c");
    ScriptedUi ui;
    ui.failure_answers = c.answers;
    const auto result = RunOperation(FO_RENAME, {tree.Path("a"), tree.Path("b"), tree.Path("c")},
                                     {"a2", "b2", "c2"}, c.flags, ui);
    EXPECT_EQ(result.code, c.code) << result.failure.reason;
    EXPECT_TRUE(result.aborted);
    EXPECT_EQ(result.failure.skipped, c.skipped);
    EXPECT_EQ(result.failure.not_done, c.not_done);
    // This builds the path of b once per expected question, or an empty list when nothing may be
    // asked.
    EXPECT_EQ(ui.failed, std::vector<std::string>(c.questions, tree.Path("b")));
    EXPECT_EQ(tree.List(), c.listing);
  }
  // A rename that fails when it is made is asked about the same way.
  TempTree tree;
  tree.WriteFile("a", "a");
  tree.WriteFile("c", "c");
  FaultyCalls calls;
  // Both sources exist, so the failure comes from the rename call itself. A rename does not fall
  // back on copying as a move does; each item is asked about instead.
  calls.renames_cross_devices = true;
  ScriptedUi ui;
  ui.failure_answers = {FailureAction::kSkip, FailureAction::kSkip};
  const auto result = RunOperation(FO_RENAME, {tree.Path("a"), tree.Path("c")}, {"a2", "c2"}, 0, ui, calls);
  EXPECT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_EQ(result.failure.skipped, 2u);
  EXPECT_EQ(ui.failed, (std::vector<std::string>{tree.Path("a"), tree.Path("c")}));
  EXPECT_EQ(tree.List(), (std::vector<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace quillon::platform
