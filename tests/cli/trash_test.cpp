// quillon trash list|restore|empty over a trash in a temporary folder, and side by side with
// trash-cli, which reads and writes the same files by the same rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/file_operation_fixture.h"
#include "support/temp_tree.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

class TrashCommand : public ::testing::Test {
 protected:
  // `quillon trash ARGS` or a trash-cli program, with the trash in the temporary folder.
  ToolResult Run(std::vector<std::string> args, const std::string& program = QUILLON_CLI) {
    if (program == QUILLON_CLI) args.insert(args.begin(), "trash");
    return RunAsUser(args, program);
  }
  // Both tools also read and empty their user's trash on every mounted volume: as root they
  // run as a user of their own, so that they see no real trash and none of a test beside this
  // one. The temporary folders are handed to that user.
  ToolResult RunAsUser(std::vector<std::string> args, const std::string& program) {
    if (::geteuid() != 0) return RunToolWithInput(args, "", program, &env_);
    const std::string user = std::to_string(kTrashCliUser);
    for (const std::string& root : roots_) {
      for (const auto& entry : fs::recursive_directory_iterator(root))
        (void)::lchown(entry.path().c_str(), kTrashCliUser, kTrashCliUser);
      (void)::lchown(root.c_str(), kTrashCliUser, kTrashCliUser);
    }
    args.insert(args.begin(), {"--reuid=" + user, "--regid=" + user, "--clear-groups", "--", program});
    return RunToolWithInput(args, "", "/usr/bin/setpriv", &env_);
  }
  static constexpr uid_t kTrashCliUser = 65534;
  static bool HaveTrashCli() {
    return ::access("/usr/bin/trash-put", X_OK) == 0 &&
           (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) == 0);
  }
  // An entry written as any trash writer writes it.
  void Trashed(const std::string& name, const std::string& original, const std::string& date) {
    for (const char* folder : {"data", "data/Trash", "data/Trash/files", "data/Trash/info"})
      tree_.MakeDir(folder, 0700);
    tree_.WriteFile("data/Trash/files/" + name, "trashed " + name);
    tree_.WriteFile("data/Trash/info/" + name + ".trashinfo",
                    "[Trash Info]\nPath=" + original + "\nDeletionDate=" + date + "\n");
  }

  TempTree tree_;
  std::vector<std::string> roots_ = {tree_.Root()};
  std::vector<std::string> env_ = {"XDG_DATA_HOME=" + tree_.Path("data"), "HOME=" + tree_.Path("home"),
                                   "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
};

TEST_F(TrashCommand, WhatTrashCliPutsTheToolListsAndRestores) {
  if (!HaveTrashCli()) GTEST_SKIP() << "trash-cli is not installed (scripts/setup-deps.sh installs it)";
  tree_.MakeDir("data");
  const std::string file = tree_.WriteFile("a file.txt", "content");
  ASSERT_EQ(Run({file}, "/usr/bin/trash-put").exitCode, 0);
  ASSERT_FALSE(fs::exists(file));
  // The same line as trash-list.
  const ToolResult listed = Run({"list"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_EQ(listed.out, Run({}, "/usr/bin/trash-list").out);
  EXPECT_TRUE(listed.out.ends_with(" " + file + "\n")) << listed.out;

  const ToolResult restored = Run({"restore", file});
  EXPECT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_EQ(tree_.Read("a file.txt"), "content");
  EXPECT_EQ(Run({}, "/usr/bin/trash-list").out, "");
  EXPECT_EQ(tree_.List("data/Trash/info"), std::vector<std::string>{});
}

TEST_F(TrashCommand, WhatTheToolDeletesTrashCliListsAndEmpties) {
  if (!HaveTrashCli()) GTEST_SKIP() << "trash-cli is not installed (scripts/setup-deps.sh installs it)";
  const std::string file = tree_.WriteFile("100% new\nline", "x");
  ASSERT_EQ(RunAsUser({"delete", "--undo", "--yes", file}, QUILLON_CLI).exitCode, 0);
  EXPECT_EQ(Run({}, "/usr/bin/trash-list").out, Run({"list"}).out);
  EXPECT_NE(Run({}, "/usr/bin/trash-list").out.find(file), std::string::npos);
  ASSERT_EQ(Run({}, "/usr/bin/trash-empty").exitCode, 0);
  EXPECT_EQ(Run({"list"}).out, "");
}

TEST_F(TrashCommand, RestoreNeverOverwrites) {
  const std::string original = tree_.Path("kept.txt");
  Trashed("kept.txt", original, "2024-07-03T11:46:40");
  tree_.WriteFile("kept.txt", "new");
  ToolResult r = Run({"restore", original});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "quillon trash restore: cannot restore '" + original +
                       "': it exists, and nothing is overwritten\n");
  EXPECT_EQ(tree_.Read("kept.txt"), "new");
  EXPECT_EQ(tree_.Read("data/Trash/files/kept.txt"), "trashed kept.txt");
  EXPECT_TRUE(tree_.Exists("data/Trash/info/kept.txt.trashinfo"));

  r = Run({"restore", tree_.Path("never-trashed")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "quillon trash restore: nothing in the trash was deleted from '" +
                       tree_.Path("never-trashed") + "'\n");
}

TEST_F(TrashCommand, RestoreMakesMissingFoldersAndTakesNamesAsTheyAre) {
  // Percent-encoded in the info; "*" would be a pattern to the engine.
  Trashed("st*r", tree_.Path("gone/st%2Ar"), "2024-07-03T11:46:40");
  Trashed("other", tree_.Path("other"), "2024-07-03T11:46:41");
  const ToolResult r = Run({"restore", tree_.Path("gone/st*r")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(tree_.Read("gone/st*r"), "trashed st*r");
  EXPECT_EQ(tree_.List("data/Trash/files"), std::vector<std::string>{"other"});
  EXPECT_EQ(tree_.List("data/Trash/info"), std::vector<std::string>{"other.trashinfo"});
  // A folder restored leaves the trash's folder-size cache as well.
  Trashed("folder", tree_.Path("folder"), "2024-07-03T11:46:42");
  fs::remove(tree_.Path("data/Trash/files/folder"));
  tree_.MakeDir("data/Trash/files/folder");
  tree_.WriteFile("data/Trash/directorysizes", "4096 1720000000 folder\n4096 1720000000 other\n");
  ASSERT_EQ(Run({"restore", tree_.Path("folder") + "/"}).exitCode, 0);  // named as the shell names folders
  EXPECT_TRUE(fs::is_directory(tree_.Path("folder")));
  EXPECT_EQ(tree_.Read("data/Trash/directorysizes"), "4096 1720000000 other\n");
}

// An entry made by hand to lead a restore elsewhere: a "." or ".." step or a NUL in its
// path. No writer records one; it is neither listed nor restored, and emptying removes it.
TEST_F(TrashCommand, AnEntryWhosePathStepsOutIsNeitherListedNorRestored) {
  tree_.MakeDir("work");
  tree_.MakeDir("etc");
  Trashed("up", tree_.Path("work") + "/../etc/cron-job", "2024-07-03T11:46:40");
  Trashed("here", tree_.Path("work") + "/./notes", "2024-07-03T11:46:40");
  Trashed("relative", "../../etc/passwd", "2024-07-03T11:46:40");
  Trashed("nul", tree_.Path("work") + "/a%00b", "2024-07-03T11:46:40");
  EXPECT_EQ(Run({"list"}).out, "");
  for (const std::string& path : {tree_.Path("etc/cron-job"), tree_.Path("work/notes")}) {
    const ToolResult r = Run({"restore", path});
    EXPECT_EQ(r.exitCode, 1) << path;
    EXPECT_EQ(r.err, "quillon trash restore: nothing in the trash was deleted from '" + path + "'\n");
  }
  EXPECT_EQ(tree_.List("etc"), std::vector<std::string>{});
  EXPECT_EQ(tree_.List("work"), std::vector<std::string>{});
  EXPECT_EQ(tree_.List("data/Trash/files").size(), 4u);
  ASSERT_EQ(Run({"empty"}).exitCode, 0);
  EXPECT_EQ(tree_.List("data/Trash/files"), std::vector<std::string>{});
  EXPECT_EQ(tree_.List("data/Trash/info"), std::vector<std::string>{});
}

TEST_F(TrashCommand, EmptyingRemovesReadOnlyTreesWhole) {
  // As the user of its own when run as root, whom permissions bind.
  Trashed("tree", tree_.Path("tree"), "2024-07-03T11:46:40");
  fs::remove(tree_.Path("data/Trash/files/tree"));
  for (const char* folder :
       {"data/Trash/files/tree", "data/Trash/files/tree/ro", "data/Trash/files/tree/ro/deeper"})
    tree_.MakeDir(folder);
  tree_.WriteFile("data/Trash/files/tree/ro/deeper/f", "x");
  tree_.WriteFile("data/Trash/files/tree/ro/g", "y");
  for (const char* folder : {"data/Trash/files/tree/ro/deeper", "data/Trash/files/tree/ro"})
    fs::permissions(tree_.Path(folder), fs::perms(0555));
  const ToolResult r = Run({"empty"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(tree_.List("data/Trash/files"), std::vector<std::string>{});
  EXPECT_EQ(tree_.List("data/Trash/info"), std::vector<std::string>{});
}

TEST_F(TrashCommand, EmptyOlderThanKeepsWhatIsRecent) {
  char today[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%Y-%m-%dT%H:%M:%S", std::localtime(&now));
  Trashed("old", tree_.Path("old"), "2001-02-03T04:05:06");
  Trashed("new", tree_.Path("new"), today);
  tree_.WriteFile("data/Trash/info/stray.trashinfo",
                  "[Trash Info]\nPath=/x\nDeletionDate=2001-01-01T00:00:00\n");
  EXPECT_EQ(Run({"list", "--older-than", "30"}).out, "2001-02-03 04:05:06 " + tree_.Path("old") + "\n");
  // Reading alone touches no trash, so this may run as whoever runs the test.
  const ToolResult full = RunToolWith({"trash", "list"}, {.environment = &env_, .stdout_path = "/dev/full"});
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_EQ(full.err, "quillon trash list: cannot write the output: no space left on device\n");
  ASSERT_EQ(Run({"empty", "--older-than=30", "--threads", "1"}).exitCode, 0);
  EXPECT_EQ(tree_.List("data/Trash/files"), std::vector<std::string>{"new"});
  EXPECT_EQ(tree_.List("data/Trash/info"), std::vector<std::string>{"new.trashinfo"});
  ASSERT_EQ(Run({"empty", "--threads=3"}).exitCode, 0);
  EXPECT_EQ(tree_.List("data/Trash/files"), std::vector<std::string>{});
  EXPECT_EQ(Run({"empty", "--older-than", "soon"}).exitCode, 2);
  EXPECT_EQ(Run({"restore"}).exitCode, 2);
}

TEST_F(TrashCommand, AVolumesTrashIsListedRestoredAndEmptied) {
  fileop_test::TmpfsMount volume;
  if (!volume.ok()) GTEST_SKIP() << volume.why_not();
  roots_.push_back(volume.root());
  const uid_t uid = ::geteuid() == 0 ? kTrashCliUser : ::geteuid();
  const std::string trash = volume.root() + "/.Trash-" + std::to_string(uid);
  const std::string file = volume.root() + "/on the volume.txt";
  auto put = [&](const std::string& content) {
    tree_.MakeDir("data");
    { std::ofstream(file) << content; }
    return RunAsUser({"delete", "--undo", "--yes", file}, QUILLON_CLI);
  };
  const ToolResult deleted = put("first");
  ASSERT_EQ(deleted.exitCode, 0) << deleted.err;
  ASSERT_FALSE(fs::exists(file));
  std::string info;
  std::getline(std::ifstream(trash + "/info/on the volume.txt.trashinfo"), info, '\0');
  EXPECT_NE(info.find("\nPath=on%20the%20volume.txt\n"), std::string::npos) << info;

  const ToolResult listed = Run({"list"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_TRUE(listed.out.ends_with(" " + file + "\n")) << listed.out;
  if (HaveTrashCli()) {
    EXPECT_EQ(Run({}, "/usr/bin/trash-list").out, listed.out);
  }

  // Restored in place, and never over what took its place.
  const ToolResult restored = Run({"restore", file});
  EXPECT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_EQ(Run({"list"}).out, "");
  ASSERT_EQ(put("second").exitCode, 0);
  { std::ofstream(file) << "newer"; }
  EXPECT_EQ(Run({"restore", file}).exitCode, 1);
  std::string kept;
  std::getline(std::ifstream(file), kept, '\0');
  EXPECT_EQ(kept, "newer");

  // An entry whose path steps out of the volume is not one.
  { std::ofstream(trash + "/files/stray") << "x"; }
  {
    std::ofstream(trash + "/info/stray.trashinfo")
        << "[Trash Info]\nPath=../../etc/x\nDeletionDate=2024-01-01T00:00:00\n";
  }
  const ToolResult both = Run({"list"});
  EXPECT_EQ(both.out.find("etc/x"), std::string::npos) << both.out;
  EXPECT_EQ(Run({"restore", "/etc/x"}).exitCode, 1);

  const ToolResult emptied = Run({"empty"});
  EXPECT_EQ(emptied.exitCode, 0) << emptied.err;
  EXPECT_TRUE(fs::is_empty(trash + "/files"));
  EXPECT_TRUE(fs::is_empty(trash + "/info"));

  // A trash that is a link is not trusted: the item stays, and the message says why.
  fs::remove_all(trash);
  fs::create_directory_symlink(tree_.Path("data"), trash);
  const ToolResult refused = put("third");
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_NE(refused.err.find("' can take it; it was kept"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.err.find("cross-device"), std::string::npos) << refused.err;
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace quillon::test
