// Deleting with the file-operation engine: for good, and into the freedesktop trash, with
// XDG_DATA_HOME pointed at a test folder so no test touches a real trash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "support/file_operation_fixture.h"

namespace quillon::platform {
namespace {

using fileop_test::RunOperation;
using fileop_test::ScriptedUi;
using test::ScopedEnv;
using test::TempTree;

// With no FOF_ALLOWUNDO in the flags the items are unlinked rather than trashed. The tree mixes
// the awkward cases: a link to a folder outside it, a read-only folder that is not empty, and a
// plain file passed as a second item.
TEST(FileOperationDelete, ForGoodRemovesTreesWithoutFollowingLinks) {
  TempTree tree;
  tree.MakeDir("keep");
  tree.WriteFile("keep/precious", "precious");
  tree.MakeDir("doomed");
  tree.MakeDir("doomed/sub", 0500);  // read-only folders go too
  tree.Symlink("doomed/link-to-keep", tree.Path("keep"));
  tree.WriteFile("doomed/f", "f");
  tree.WriteFile("loose", "loose");
  ::chmod(tree.Path("doomed/sub").c_str(), 0755);
  // The folder is writable just for this write and is then set back to 0500. Removing g needs
  // write permission on its folder, so for a user other than root the delete works only if the
  // engine opens the folder up first.
  tree.WriteFile("doomed/sub/g", "g");
  ::chmod(tree.Path("doomed/sub").c_str(), 0500);
  ScriptedUi ui;
  const auto result = RunOperation(FO_DELETE, {tree.Path("doomed"), tree.Path("loose")}, {}, 0, ui);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  // A single question covers the whole operation: it names the first item and gives the count of
  // items passed, here 2, not the number of files below them.
  EXPECT_EQ(ui.asked, (std::vector<std::string>{"delete:" + tree.Path("doomed") + ":2:for good"}));
  // keep/precious surviving shows that link-to-keep was removed as a link and not entered.
  EXPECT_EQ(tree.List(), (std::vector<std::string>{"keep/", "keep/precious"}));
}

// Each case deletes one file and checks three things that must agree: whether the file is still
// there, the result code, and the aborted flag.
TEST(FileOperationDelete, NothingGoesUnlessConfirmed) {
  struct Case {
    const char* name;
    FILEOP_FLAGS flags;
    // Given to the scripted UI only. The FOF_NOCONFIRMATION case sets it to false, so a question
    // asked by mistake would cancel the delete and fail the case. The silent cases set it to true,
    // yet the file must stay.
    bool answer;
    bool silent_ui;
    bool deleted;
  };
  for (const Case& c : {Case{"declined", 0, false, false, false}, Case{"confirmed", 0, true, false, true},
                        Case{"FOF_NOCONFIRMATION", FOF_NOCONFIRMATION, false, false, true},
                        Case{"silent UI", 0, true, true, false},
                        Case{"silent UI, declined to trash", FOF_ALLOWUNDO, true, true, false}}) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    // One case asks for the trash, so the home trash is moved into the test folder for the whole
    // table.
    ScopedEnv data("XDG_DATA_HOME", tree.Path("data"));
    tree.WriteFile("f", "f");
    ScriptedUi scripted;
    scripted.confirm_delete = c.answer;
    SilentFileOperationUi silent;
    // The cast gives both branches the common base type; a conditional expression cannot pick
    // between two different derived classes by itself.
    FileOperationUi& ui = c.silent_ui ? static_cast<FileOperationUi&>(silent) : scripted;
    const auto result = RunOperation(FO_DELETE, {tree.Path("f")}, {}, c.flags, ui);
    EXPECT_EQ(tree.Exists("f"), !c.deleted);
    // A declined question is reported as a cancel with aborted set, not as success with nothing
    // done.
    EXPECT_EQ(result.code, c.deleted ? 0 : kFileOperationCancelled);
    EXPECT_EQ(result.aborted, !c.deleted);
  }
}

TEST(FileOperationDelete, WildcardsAndRefusedNames) {
  TempTree tree;
  for (const char* name : {"a.tmp", "B.TMP", "c.txt"}) tree.WriteFile(name, name);
  ScriptedUi ui;
  // The pattern reaches the engine unexpanded and is matched without regard to case, so *.tmp
  // takes B.TMP as well as a.tmp.
  EXPECT_EQ(RunOperation(FO_DELETE, {tree.Path("*.tmp")}, {}, FOF_NOCONFIRMATION, ui).code, 0);
  EXPECT_EQ(tree.List(), (std::vector<std::string>{"c.txt"}));
  // A wildcard that matches nothing has nothing to do; a missing name is an error.
  EXPECT_EQ(RunOperation(FO_DELETE, {tree.Path("*.none")}, {}, FOF_NOCONFIRMATION, ui).code, 0);
  const auto missing = RunOperation(FO_DELETE, {tree.Path("missing")}, {}, FOF_NOCONFIRMATION, ui);
  EXPECT_EQ(missing.code, ENOENT);
  EXPECT_EQ(missing.failure.path, tree.Path("missing"));
  // No question would stop these deletions, so the refusal must come from the name itself. The
  // last one ends in "/./", which checks that a trailing slash does not hide the final dot.
  for (const std::string& refused :
       {std::string("/"), tree.Path("."), tree.Path(".."), tree.Root() + "/./"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(RunOperation(FO_DELETE, {refused}, {}, FOF_NOCONFIRMATION, ui).code, EINVAL);
  }
  EXPECT_EQ(tree.List(), (std::vector<std::string>{"c.txt"}));
}

// The cancel comes from the UI after 20 progress updates. The test asks only that some of the 40
// files are gone and some are left, because it does not rely on one update for each file.
TEST(FileOperationDelete, ACancelHalfWayStopsBetweenEntries) {
  TempTree tree;
  tree.MakeDir("d");
  for (int i = 0; i < 40; ++i) tree.WriteFile("d/f" + std::to_string(i), "x");
  ScriptedUi ui;
  ui.shows_progress = true;
  ui.cancel_after_updates = 20;
  const auto result = RunOperation(FO_DELETE, {tree.Path("d")}, {}, FOF_NOCONFIRMATION, ui);
  EXPECT_EQ(result.code, kFileOperationCancelled);
  EXPECT_TRUE(result.aborted);
  const auto left = tree.List("d").size();
  EXPECT_GT(left, 0u);
  EXPECT_LT(left, 40u);
}

// The entry for `name` in the trash folder `trash`: its .trashinfo text.
std::string TrashInfo(const std::string& trash, const std::string& name) {
  // The suffix is added to the full stored name, extension included: "a.txt" has its entry in
  // "a.txt.trashinfo".
  return TempTree::ReadPath(trash + "/info/" + name + ".trashinfo");
}

// The whole text has to match, so extra lines or a missing final newline fail. The date is checked
// for its shape only, while the path is compared in its encoded form. The ASSERT leaves just this
// helper on failure, so the calling test goes on.
void ExpectInfo(const std::string& info, const std::string& encoded_path) {
  const std::regex format(
      "\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(info, match, format)) << info;
  EXPECT_EQ(match[1].str(), encoded_path);
}

// The names need escaping in Path=: a space becomes %20, a percent sign %25, and é its two UTF-8
// bytes, %C3%A9. Slashes stay as they are. The test folder's own path is compared unescaped, so it
// must hold no character that needs escaping.
TEST(FileOperationTrash, OnTheHomeFileSystemItemsGoToTheHomeTrashWithRestorableEntries) {
  TempTree tree;
  ScopedEnv data("XDG_DATA_HOME", tree.Path("data"));
  tree.MakeDir("work");
  tree.WriteFile("work/my file 100%.txt", "one");
  tree.MakeDir("work/été");
  tree.WriteFile("work/été/inner", "inner");
  ScriptedUi ui;
  auto result = RunOperation(FO_DELETE, {tree.Path("work/my file 100%.txt"), tree.Path("work/été")}, {},
                             FOF_ALLOWUNDO, ui);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_EQ(ui.asked,
            (std::vector<std::string>{"delete:" + tree.Path("work/my file 100%.txt") + ":2:trash"}));
  EXPECT_EQ(tree.List("work"), std::vector<std::string>{});
  const std::string trash = tree.Path("data/Trash");
  EXPECT_EQ(TempTree::ReadPath(trash + "/files/my file 100%.txt"), "one");
  EXPECT_EQ(TempTree::ReadPath(trash + "/files/été/inner"), "inner");
  ExpectInfo(TrashInfo(trash, "my file 100%.txt"), tree.Path("work") + "/my%20file%20100%25.txt");
  ExpectInfo(TrashInfo(trash, "été"), tree.Path("work") + "/%C3%A9t%C3%A9");
  EXPECT_EQ(tree.LStat("data/Trash").st_mode & 0777, 0700u);

  // The same name again takes a free entry; a stray file without an entry is never replaced.
  tree.WriteFile("work/my file 100%.txt", "two");
  // The first name is taken, so " (2)" is the next candidate. The stray file has no .trashinfo, so
  // looking in info/ alone would show that name as free; the engine must move on to " (3)".
  tree.WriteFile("data/Trash/files/my file 100% (2).txt", "stray");
  result = RunOperation(FO_DELETE, {tree.Path("work/my file 100%.txt")}, {},
                        FOF_ALLOWUNDO | FOF_NOCONFIRMATION, ui);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_EQ(TempTree::ReadPath(trash + "/files/my file 100% (2).txt"), "stray");
  EXPECT_EQ(TempTree::ReadPath(trash + "/files/my file 100% (3).txt"), "two");
  ExpectInfo(TrashInfo(trash, "my file 100% (3).txt"), tree.Path("work") + "/my%20file%20100%25.txt");
  // An entry left here would pair the stray file with a path it never came from.
  EXPECT_FALSE(tree.Exists("data/Trash/info/my file 100% (2).txt.trashinfo"));
}

TEST(FileOperationTrash, LongNamesTrashedTwiceTakeNamesOfTheirOwn) {
  // An entry's name leaves room for ".trashinfo": a long name is cut short, and when that
  // is taken, cut shorter before its number.
  TempTree tree;
  ScopedEnv data("XDG_DATA_HOME", tree.Path("data"));
  // 251 + 4 = 255 bytes, the longest name common Linux file systems allow, so adding the 10 bytes
  // of ".trashinfo" would be too much.
  const std::string name = std::string(251, 'L') + ".txt";
  for (const char* dir : {"one", "two", "three"}) {
    tree.MakeDir(dir);
    tree.WriteFile(std::string(dir) + "/" + name, dir);
  }
  ScriptedUi ui;
  const auto result = RunOperation(
      FO_DELETE, {tree.Path("one/" + name), tree.Path("two/" + name), tree.Path("three/" + name)}, {},
      FOF_ALLOWUNDO | FOF_NOCONFIRMATION, ui);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  const std::string trash = tree.Path("data/Trash");
  // 255 - 10 leaves 245 bytes: 241 letters and the 4 of ".txt". The numbered names spend 4 more on
  // " (2)", so they keep 237 letters. The extension survives in both.
  const std::string first = std::string(241, 'L') + ".txt";
  const std::string second = std::string(237, 'L') + " (2).txt";
  const std::string third = std::string(237, 'L') + " (3).txt";
  // The numbered names come first because a space sorts before 'L' at the position where they
  // differ.
  EXPECT_EQ(tree.List("data/Trash/files"), (std::vector<std::string>{second, third, first}));
  EXPECT_EQ(TempTree::ReadPath(trash + "/files/" + first), "one");
  EXPECT_EQ(TempTree::ReadPath(trash + "/files/" + third), "three");
  // The entry records the full 255-byte name, so shortening the stored name does not lose the
  // original one.
  ExpectInfo(TrashInfo(trash, second), tree.Path("two") + "/" + name);
}

TEST(FileOperationTrash, AnItemAlreadyInTheTrashIsDeletedForGoodWithItsEntry) {
  TempTree tree;
  ScopedEnv data("XDG_DATA_HOME", tree.Path("data"));
  tree.WriteFile("doc", "doc");
  tree.MakeDir("folder");
  tree.WriteFile("folder/inner", "inner");
  // A second file keeps the folder from being empty once inner is gone, so the final listing can
  // show that nothing but inner was taken.
  tree.WriteFile("folder/other", "other");
  ScriptedUi ui;
  auto result = RunOperation(FO_DELETE, {tree.Path("doc"), tree.Path("folder")}, {},
                             FOF_ALLOWUNDO | FOF_NOCONFIRMATION, ui);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  // Trashing a trashed item, and an item inside a trashed folder, named through the trash's
  // own path: neither becomes a second entry that names the trash itself.
  result =
      RunOperation(FO_DELETE, {tree.Path("data/Trash/files/doc"), tree.Path("data/Trash/files/folder/inner")},
                   {}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION, ui);
  // doc is an entry of files/ itself, so its .trashinfo goes with it. inner has no entry of its
  // own, and folder.trashinfo must stay because the folder it describes is still there.
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  // What trash-cli and the file managers list: each entry of files/ with its info.
  EXPECT_EQ(tree.List("data/Trash"),
            (std::vector<std::string>{"files/", "files/folder/", "files/folder/other", "info/",
                                      "info/folder.trashinfo"}));
}

TEST(FileOperationTrash, OnAnotherMountItemsGoToThatMountsTrash) {
  // What stands at .Trash in the top folder of the mount. Only a real folder with the sticky bit
  // may be used; in the other cases the engine falls back to .Trash-<uid>.
  enum class Shared { kNone, kSticky, kNotSticky, kLink };
  struct Case {
    const char* name;
    Shared shared;
    std::string expected_folder;  // below the mount
  };
  const std::string uid = std::to_string(::geteuid());
  for (const Case& c : {Case{"no .Trash", Shared::kNone, ".Trash-" + uid},
                        Case{"sticky .Trash", Shared::kSticky, ".Trash/" + uid},
                        Case{".Trash not sticky", Shared::kNotSticky, ".Trash-" + uid},
                        Case{".Trash a link", Shared::kLink, ".Trash-" + uid}}) {
    SCOPED_TRACE(c.name);
    // Mounted anew for each case, so no trash folder from an earlier case can affect the next one.
    fileop_test::TmpfsMount mount;
    if (!mount.ok()) GTEST_SKIP() << mount.why_not();
    TempTree home;
    ScopedEnv data("XDG_DATA_HOME", home.Path("data"));
    TempTree top(mount.root());  // a folder on the mount, to keep the mount's root clean of our files
    const std::string root = mount.root();
    if (c.shared == Shared::kSticky || c.shared == Shared::kNotSticky) {
      // The umask may remove bits from the mode given to mkdir, so the chmod that follows sets the
      // exact mode the case depends on.
      ASSERT_EQ(::mkdir((root + "/.Trash").c_str(), 0777), 0);
      ::chmod((root + "/.Trash").c_str(), c.shared == Shared::kSticky ? 01777 : 0777);
    } else if (c.shared == Shared::kLink) {
      // The link's target is a sticky folder that would qualify by itself, so being a link is the
      // one reason left to reject it.
      ASSERT_EQ(::mkdir(home.Path("elsewhere").c_str(), 01777), 0);
      ::chmod(home.Path("elsewhere").c_str(), 01777);
      ASSERT_EQ(::symlink(home.Path("elsewhere").c_str(), (root + "/.Trash").c_str()), 0);
    }
    top.WriteFile("doc 1.txt", "doc");
    ScriptedUi ui;
    const auto result =
        RunOperation(FO_DELETE, {top.Path("doc 1.txt")}, {}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION, ui);
    ASSERT_EQ(result.code, 0) << result.failure.reason;
    const std::string trash = root + "/" + c.expected_folder;
    EXPECT_EQ(TempTree::ReadPath(trash + "/files/doc 1.txt"), "doc");
    // Entries of a mount's trash hold the path below the mount.
    ExpectInfo(TrashInfo(trash, "doc 1.txt"), top.Root().substr(root.size() + 1) + "/doc%201.txt");
    EXPECT_FALSE(home.Exists("data/Trash/files/doc 1.txt"));
    EXPECT_FALSE(home.Exists("elsewhere/" + uid));
    // Only the trash that took it was made.
    struct stat st;
    // True on both sides or false on both: .Trash-<uid> must exist when it was the expected folder
    // and must not be made beside a usable .Trash.
    EXPECT_EQ(::lstat((root + "/.Trash-" + uid).c_str(), &st) == 0, c.expected_folder == ".Trash-" + uid);
    EXPECT_FALSE(home.Exists("data/Trash"));
  }
}

TEST(FileOperationTrash, AnItemOnTheHomeFileSystemGoesToTheHomeTrashOrNowhere) {
  // The home trash cannot be made (a file stands where its folder would be): the item stays,
  // and no trash folder appears at the top of the home file system.
  TempTree tree;
  // A path below a plain file cannot be created even by root, whereas a read-only folder would not
  // stop root.
  tree.WriteFile("not-a-folder", "");
  ScopedEnv data("XDG_DATA_HOME", tree.Path("not-a-folder/data"));
  tree.WriteFile("keep me", "kept");
  // "/a/b" gives "/a", and "/a" gives "/" rather than an empty string. The path must contain a
  // slash, or it comes back unchanged.
  auto parent = [](const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
  };
  const dev_t device = tree.LStat("").st_dev;
  struct stat st;
  // Climbs while the parent is on the same device, which ends at the top of the file system
  // holding the tree. If /tmp is a mount of its own, a tree in /tmp/x ends at /tmp.
  std::string top = tree.Root();
  while (top != "/" && ::stat(parent(top).c_str(), &st) == 0 && st.st_dev == device) top = parent(top);
  const std::string top_trash = (top == "/" ? "" : top) + "/.Trash-" + std::to_string(::geteuid());
  // The machine may already have such a folder from real use, so the test compares before and
  // after instead of demanding that there is none.
  const bool existed = ::lstat(top_trash.c_str(), &st) == 0;
  ScriptedUi ui;
  const auto result =
      RunOperation(FO_DELETE, {tree.Path("keep me")}, {}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION, ui);
  EXPECT_NE(result.code, 0);
  EXPECT_EQ(tree.Read("keep me"), "kept");
  EXPECT_EQ(::lstat(top_trash.c_str(), &st) == 0, existed) << top_trash;
}

TEST(FileOperationTrash, WhenNoTrashCanTakeAnItemItStays) {
  // Neither XDG_DATA_HOME nor HOME give a home trash, and the mount's own trash folder
  // cannot be made: a file there is kept, not removed for good.
  fileop_test::TmpfsMount mount;
  if (!mount.ok()) GTEST_SKIP() << mount.why_not();
  ScopedEnv no_data("XDG_DATA_HOME", "relative/is/ignored");
  ScopedEnv no_home("HOME", "");
  TempTree top(mount.root());
  top.WriteFile("keep me", "kept");
  // A dangling link occupies the name: mkdir fails on it with EEXIST, for root too, and there is
  // no folder behind it to use.
  ASSERT_EQ(::symlink("/nonexistent", (mount.root() + "/.Trash-" + std::to_string(::geteuid())).c_str()), 0);
  ScriptedUi ui;
  const auto result =
      RunOperation(FO_DELETE, {top.Path("keep me")}, {}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION, ui);
  EXPECT_NE(result.code, 0);
  // The word must come from the message itself, since the file's name, "keep me", does not contain
  // it.
  EXPECT_NE(result.failure.reason.find("kept"), std::string::npos) << result.failure.reason;
  EXPECT_EQ(top.Read("keep me"), "kept");
}

}  // namespace
}  // namespace quillon::platform
