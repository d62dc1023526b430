// Copying with the file-operation engine, on temporary trees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "support/file_operation_fixture.h"

namespace quillon::platform {
namespace {

using fileop_test::FaultyCalls;
using fileop_test::RunOperation;
using fileop_test::ScriptedUi;
using test::TempTree;

// Searches the whole relative path for the marker, so a temporary inside a subfolder is found as
// well as one at the top.
bool HasTemporaries(const std::vector<std::string>& listing) {
  for (const std::string& entry : listing)
    if (entry.find(".~qop-") != std::string::npos) return true;
  return false;
}

// Sets the access time 100 seconds before the modification time, so the two can't be mistaken for
// each other. Symbolic links are changed themselves, not followed. A failed assertion ends only
// this helper, and the calling test goes on.
void SetTimes(const std::string& path, time_t seconds, long nanoseconds) {
  const struct timespec times[2] = {{seconds - 100, 0}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(FileOperationCopy, CopiesFilesAndTreesIntoOneFolderKeepingContentsModesTimesAndLinks) {
  TempTree tree;
  tree.MakeDir("src");
  tree.WriteFile("src/a.txt", "alpha", 0640);
  tree.MakeDir("src/dir");
  tree.MakeDir("src/dir/sub");
  // 307,217 bytes: the odd 17 make the size no multiple of any usual block, so a copy loop must
  // also handle a partial last piece.
  const std::string big = fileop_test::PatternBytes(300 * 1024 + 17);
  tree.WriteFile("src/dir/sub/b.bin", big, 0600);
  tree.Symlink("src/dir/link", "../a.txt");
  tree.MakeDir("src/dir/ro", 0755);
  tree.WriteFile("src/dir/ro/c", "c");
  ::chmod(tree.Path("src/dir/ro").c_str(), 0555);
  // Times are set after all entries exist, because creating an entry in a folder changes that
  // folder's modification time.
  SetTimes(tree.Path("src/a.txt"), 1000000000, 123456789);
  SetTimes(tree.Path("src/dir/sub/b.bin"), 1100000000, 5);
  SetTimes(tree.Path("src/dir/ro"), 1200000000, 0);

  ScriptedUi ui;
  // "out" doesn't exist yet; the flag lets it be made without a question, which the empty ui.asked
  // below confirms.
  const auto result = RunOperation(FO_COPY, {tree.Path("src/a.txt"), tree.Path("src/dir")},
                                   {tree.Path("out")}, FOF_NOCONFIRMMKDIR, ui);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_FALSE(result.aborted);
  EXPECT_EQ(tree.List("out"), (std::vector<std::string>{"a.txt", "dir/", "dir/link", "dir/ro/", "dir/ro/c",
                                                        "dir/sub/", "dir/sub/b.bin"}));
  EXPECT_EQ(tree.Read("out/a.txt"), "alpha");
  EXPECT_EQ(tree.Read("out/dir/sub/b.bin"), big);
  EXPECT_EQ(tree.LStat("out/a.txt").st_mode & 07777, 0640u);
  EXPECT_EQ(tree.LStat("out/dir/sub/b.bin").st_mode & 07777, 0600u);
  // The folder is read-only yet has a child, so for an ordinary user its mode can be applied only
  // after its contents are written. The same order is needed for its modification time, checked
  // below, which adding the child would otherwise reset.
  EXPECT_EQ(tree.LStat("out/dir/ro").st_mode & 07777, 0555u);
  EXPECT_EQ(tree.LStat("out/a.txt").st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(tree.LStat("out/a.txt").st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(tree.LStat("out/dir/sub/b.bin").st_mtim.tv_sec, 1100000000);
  EXPECT_EQ(tree.LStat("out/dir/ro").st_mtim.tv_sec, 1200000000);
  ASSERT_TRUE(S_ISLNK(tree.LStat("out/dir/link").st_mode));
  // readlink() adds no terminator. The zeroed buffer and the size reduced by one guarantee that
  // the text ends.
  char link[64] = {};
  ASSERT_GT(::readlink(tree.Path("out/dir/link").c_str(), link, sizeof link - 1), 0);
  EXPECT_STREQ(link, "../a.txt");
  EXPECT_TRUE(ui.errors.empty());
  EXPECT_TRUE(ui.asked.empty());
  EXPECT_EQ(tree.Read("src/a.txt"), "alpha");  // sources stay
}

// Each case switches off some of the faster or neater ways to write a file, which pushes the
// engine onto the next one. The results must be identical, so every case shares the same checks.
TEST(FileOperationCopy, TheSlowPathsCopyTheSameBytes) {
  struct Case {
    const char* name;
    bool no_clone;
    bool no_copy_range;
    bool no_anonymous_files;
    bool no_naming_anonymous_files;
  };
  for (const Case& c :
       {Case{"clone or copy_file_range", false, false, false, false},
        Case{"copy_file_range", true, false, false, false}, Case{"read and write", true, true, false, false},
        Case{"under temporary names", false, false, true, false},
        Case{"anonymous files that cannot be named", false, false, false, true}}) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    // Five blocks of 64 KiB and 3 bytes more, 327,683 in all, so the last piece is a very short
    // one.
    const std::string data = fileop_test::PatternBytes(5 * 64 * 1024 + 3, 7);
    tree.WriteFile("big", data);
    tree.WriteFile("empty", "");
    tree.WriteFile("odd-mode", "m", 0604);
    FaultyCalls calls;
    calls.no_clone = c.no_clone;
    calls.no_copy_range = c.no_copy_range;
    calls.no_anonymous_files = c.no_anonymous_files;
    calls.no_naming_anonymous_files = c.no_naming_anonymous_files;
    ScriptedUi ui;
    const auto result = RunOperation(FO_COPY, {tree.Path("big"), tree.Path("empty"), tree.Path("odd-mode")},
                                     {tree.Path("out")}, FOF_NOCONFIRMMKDIR, ui, calls);
    ASSERT_EQ(result.code, 0) << result.failure.reason;
    EXPECT_EQ(tree.Read("out/big"), data);
    EXPECT_EQ(tree.Read("out/empty"), "");
    EXPECT_EQ(tree.LStat("out/odd-mode").st_mode & 07777, 0604u);  // bits the umask would take are kept
    // The exact listing also proves that the cases using temporary names leave none behind.
    EXPECT_EQ(tree.List("out"), (std::vector<std::string>{"big", "empty", "odd-mode"}));
  }
}

TEST(FileOperationCopy, AMissingTargetFolderIsMadeAfterAsking) {
  struct Case {
    const char* name;
    FILEOP_FLAGS flags;
    bool answer;
    bool asked;
    int code;
  };
  // In the two cases with a flag the scripted answer is no, so their success shows that the
  // question was really left out and not just answered favourably.
  for (const Case& c :
       {Case{"asked, yes", 0, true, true, 0}, Case{"asked, no", 0, false, true, kFileOperationCancelled},
        Case{"FOF_NOCONFIRMMKDIR", FOF_NOCONFIRMMKDIR, false, false, 0},
        Case{"FOF_NOCONFIRMATION", FOF_NOCONFIRMATION, false, false, 0}}) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.WriteFile("a.txt", "a");
    ScriptedUi ui;
    ui.confirm_mkdir = c.answer;
    // Two folder levels are missing, but at most one question is expected for them.
    const auto result = RunOperation(FO_COPY, {tree.Path("a.txt")}, {tree.Path("new/deeper")}, c.flags, ui);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.aborted, c.code != 0);
    EXPECT_EQ(ui.asked.size(), c.asked ? 1u : 0u);
    // Read() gives "<missing>" for an absent file, so one comparison covers both outcomes.
    EXPECT_EQ(tree.Read("new/deeper/a.txt"), c.code == 0 ? "a" : "<missing>");
  }
}

TEST(FileOperationCopy, MultipleTargetsPairWithTheSources) {
  TempTree tree;
  tree.WriteFile("a", "a");
  tree.WriteFile("b", "b");
  tree.MakeDir("existing");
  ScriptedUi ui;
  // Targets pair with sources by position: "a" goes to a path that doesn't exist and takes it as
  // its new name, while "b" goes to a folder that does.
  auto result = RunOperation(FO_COPY, {tree.Path("a"), tree.Path("b")},
                             {tree.Path("renamed-a"), tree.Path("existing")}, FOF_MULTIDESTFILES, ui);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_EQ(tree.Read("renamed-a"), "a");
  EXPECT_EQ(tree.Read("existing/b"), "b");  // an existing folder takes the source inside

  // Without the flag, several targets make no sense; nothing is done.
  result = RunOperation(FO_COPY, {tree.Path("a"), tree.Path("b")}, {tree.Path("x"), tree.Path("y")}, 0, ui);
  EXPECT_EQ(result.code, EINVAL);
  EXPECT_FALSE(tree.Exists("x"));
  // Three targets for two sources can't be paired, so the flag doesn't help.
  result = RunOperation(FO_COPY, {tree.Path("a"), tree.Path("b")},
                        {tree.Path("x"), tree.Path("y"), tree.Path("z")}, FOF_MULTIDESTFILES, ui);
  EXPECT_EQ(result.code, EINVAL);
}

TEST(FileOperationCopy, AWildcardMatchesNamesWithoutCaseAndFilesOnlyLeavesFolders) {
  for (const bool files_only : {false, true}) {
    SCOPED_TRACE(files_only ? "FOF_FILESONLY" : "files and folders");
    TempTree tree;
    tree.MakeDir("src");
    // "A.TXT" and "e.TxT" match only if case is ignored. "ab.txt2" checks that the pattern has to
    // reach the end of the name, and "c.log" that the ending counts at all.
    for (const char* name : {"A.TXT", "b.txt", "c.log", "e.TxT", "ab.txt2"})
      tree.WriteFile(std::string("src/") + name, name);
    tree.MakeDir("src/d.txt");
    tree.WriteFile("src/d.txt/inner", "inner");
    ScriptedUi ui;
    const auto result = RunOperation(FO_COPY, {tree.Path("src/*.txt")}, {tree.Path("out")},
                                     FOF_NOCONFIRMMKDIR | (files_only ? FOF_FILESONLY : 0), ui);
    ASSERT_EQ(result.code, 0) << result.failure.reason;
    std::vector<std::string> expected = {"A.TXT", "b.txt", "e.TxT"};
    // A matching folder brings its whole contents, so "inner" is copied although its own name
    // doesn't fit the pattern. With FOF_FILESONLY the folder is left out altogether.
    if (!files_only) expected = {"A.TXT", "b.txt", "d.txt/", "d.txt/inner", "e.TxT"};
    EXPECT_EQ(tree.List("out"), expected);
  }
}

// Two files collide in every case, and "a (2).txt" is taken already, so a renamed "a.txt" has to
// move on to "a (3).txt". The answers are used in order, and one whose second member is true also
// settles the remaining collisions, which is why those cases expect a single question.
TEST(FileOperationCopy, CollisionsAreAskedOverwrittenOrRenamedAsTheFlagsSay) {
  using A = CollisionAction;
  struct Case {
    const char* name;
    FILEOP_FLAGS flags;
    std::vector<CollisionAnswer> answers;
    std::map<std::string, std::string> expected;  // in out/
    int code;
    bool aborted;
    std::size_t questions;
  };
  // A skip gives code 0 but still sets aborted, since something was left undone; a cancel gives
  // its own code as well. Callers that need to know whether everything was copied must therefore
  // look at both.
  const std::vector<Case> cases = {
      {"FOF_NOCONFIRMATION overwrites",
       FOF_NOCONFIRMATION,
       {},
       {{"a.txt", "new a"}, {"b.txt", "new b"}},
       0,
       false,
       0},
      {"FOF_RENAMEONCOLLISION renames",
       FOF_RENAMEONCOLLISION,
       {},
       {{"a.txt", "old a"},
        {"a (2).txt", "taken"},
        {"a (3).txt", "new a"},
        {"b.txt", "old b"},
        {"b (2).txt", "new b"}},
       0,
       false,
       0},
      {"overwrite, then skip",
       0,
       {{A::kOverwrite, false}, {A::kSkip, false}},
       {{"a.txt", "new a"}, {"b.txt", "old b"}},
       0,
       true,
       2},
      {"rename",
       0,
       {{A::kRename, false}, {A::kRename, false}},
       {{"a.txt", "old a"}, {"a (3).txt", "new a"}, {"b (2).txt", "new b"}},
       0,
       false,
       2},
      {"overwrite for all",
       0,
       {{A::kOverwrite, true}},
       {{"a.txt", "new a"}, {"b.txt", "new b"}},
       0,
       false,
       1},
      {"skip for all", 0, {{A::kSkip, true}}, {{"a.txt", "old a"}, {"b.txt", "old b"}}, 0, true, 1},
      {"cancel",
       0,
       {{A::kCancel, false}},
       {{"a.txt", "old a"}, {"b.txt", "old b"}},
       kFileOperationCancelled,
       true,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.MakeDir("src");
    tree.WriteFile("src/a.txt", "new a");
    tree.WriteFile("src/b.txt", "new b");
    tree.MakeDir("out");
    tree.WriteFile("out/a.txt", "old a");
    tree.WriteFile("out/a (2).txt", "taken");
    tree.WriteFile("out/b.txt", "old b");
    ScriptedUi ui;
    ui.collision_answers = c.answers;
    const auto result = RunOperation(FO_COPY, {tree.Path("src/a.txt"), tree.Path("src/b.txt")},
                                     {tree.Path("out")}, c.flags, ui);
    EXPECT_EQ(result.code, c.code) << result.failure.reason;
    EXPECT_EQ(result.aborted, c.aborted);
    EXPECT_EQ(ui.asked.size(), c.questions);
    // Only the names listed in a case are compared. Other entries in out/ go unchecked here, apart
    // from the search for temporaries.
    for (const auto& [name, contents] : c.expected) EXPECT_EQ(tree.Read("out/" + name), contents) << name;
    EXPECT_FALSE(HasTemporaries(tree.List("out")));
  }
}

// Two folders of the same name are merged without a question. Only the file present on both sides
// is asked about, and "mine", which exists only in the target, survives.
TEST(FileOperationCopy, FoldersMergeAndFileCollisionsInsideAreAsked) {
  TempTree tree;
  tree.MakeDir("src");
  tree.MakeDir("src/d");
  tree.WriteFile("src/d/same", "new");
  tree.WriteFile("src/d/fresh", "fresh");
  tree.MakeDir("out");
  tree.MakeDir("out/d");
  tree.WriteFile("out/d/same", "old");
  tree.WriteFile("out/d/mine", "mine");
  ScriptedUi ui;
  ui.collision_answers = {{CollisionAction::kOverwrite, false}};
  const auto result = RunOperation(FO_COPY, {tree.Path("src/d")}, {tree.Path("out")}, 0, ui);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_EQ(ui.asked, (std::vector<std::string>{"collision:" + tree.Path("out/d/same")}));
  EXPECT_EQ(tree.List("out"), (std::vector<std::string>{"d/", "d/fresh", "d/mine", "d/same"}));
  EXPECT_EQ(tree.Read("out/d/same"), "new");
}

// The target is the folder the file already lives in, so source and destination are one file.
// FOF_NOCONFIRMATION permits overwriting other files, but here it gives EINVAL just as no flags
// do.
TEST(FileOperationCopy, AFileOntoItselfGetsARenamedCopyOnlyUnderRenameOnCollision) {
  for (const FILEOP_FLAGS flags : {FILEOP_FLAGS{0}, FOF_NOCONFIRMATION, FOF_RENAMEONCOLLISION}) {
    SCOPED_TRACE(flags);
    TempTree tree;
    tree.WriteFile("a.txt", "a");
    ScriptedUi ui;
    const auto result = RunOperation(FO_COPY, {tree.Path("a.txt")}, {tree.Root()}, flags, ui);
    if (flags == FOF_RENAMEONCOLLISION) {
      EXPECT_EQ(result.code, 0);
      EXPECT_EQ(tree.List(), (std::vector<std::string>{"a (2).txt", "a.txt"}));
    } else {
      EXPECT_EQ(result.code, EINVAL);
      EXPECT_NE(result.failure.reason.find("the same"), std::string::npos) << result.failure.reason;
      EXPECT_EQ(tree.List(), (std::vector<std::string>{"a.txt"}));
    }
    EXPECT_EQ(tree.Read("a.txt"), "a");
  }
  // A name as long as names go is cut short to make room for its number.
  TempTree tree;
  // 251 letters and ".txt" make 255 bytes, the longest name Linux file systems usually allow. "
  // (2)" needs 4 bytes, so 4 letters go: 247 + 4 + 4 is 255 again. The shortened name lists first
  // because a space sorts before "L".
  const std::string name = std::string(251, 'L') + ".txt";
  tree.WriteFile(name, "a");
  ScriptedUi ui;
  const auto result = RunOperation(FO_COPY, {tree.Path(name)}, {tree.Root()}, FOF_RENAMEONCOLLISION, ui);
  EXPECT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_EQ(tree.List(), (std::vector<std::string>{std::string(247, 'L') + " (2).txt", name}));
}

// The target is an existing folder below the source, so the copy would land in d/sub/d and keep
// growing what is being read. Copy and move must both refuse before touching anything, even when
// confirmations are off.
TEST(FileOperationCopy, AFolderIsNeverCopiedOrMovedIntoItself) {
  for (const std::uint32_t function : {FO_COPY, FO_MOVE}) {
    TempTree tree;
    tree.MakeDir("d");
    tree.MakeDir("d/sub");
    tree.WriteFile("d/f", "f");
    ScriptedUi ui;
    const auto result =
        RunOperation(function, {tree.Path("d")}, {tree.Path("d/sub")}, FOF_NOCONFIRMATION, ui);
    EXPECT_EQ(result.code, EINVAL);
    EXPECT_NE(result.failure.reason.find("into itself"), std::string::npos) << result.failure.reason;
    EXPECT_EQ(tree.List(), (std::vector<std::string>{"d/", "d/f", "d/sub/"}));
  }
}

// Paths are taken byte for byte: "%20" isn't decoded to a space, and a comma doesn't separate two
// names.
TEST(FileOperationCopy, NamesWithSpacesPercentSignsAndNonAsciiLettersAreCopied) {
  TempTree tree;
  tree.MakeDir("dossier été");
  tree.WriteFile("dossier été/my file %20 ü.txt", "x");
  tree.WriteFile("a,b.txt", "comma");
  ScriptedUi ui;
  const auto result = RunOperation(FO_COPY, {tree.Path("dossier été"), tree.Path("a,b.txt")},
                                   {tree.Path("out put")}, FOF_NOCONFIRMMKDIR, ui);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_EQ(tree.Read("out put/dossier été/my file %20 ü.txt"), "x");
  EXPECT_EQ(tree.Read("out put/a,b.txt"), "comma");
}

// The failure comes after 300 KiB of a 1 MiB file. Old contents can survive that only if the new
// data is gathered elsewhere and takes the target's name once complete.
TEST(FileOperationCopy, AWriteThatFailsHalfWayLeavesTheOldTargetAndNoTemporary) {
  struct Case {
    const char* name;
    bool no_copy_range;
    bool no_anonymous_files;
    FILEOP_FLAGS flags;
    const char* target;  // the name in out/ it is copied to: "src" replaces a file
  };
  for (const Case& c : {Case{"replacing, copy_file_range", false, false, FOF_NOCONFIRMATION, "src"},
                        Case{"replacing, read and write", true, false, FOF_NOCONFIRMATION, "src"},
                        Case{"no error UI", false, false, FOF_NOCONFIRMATION | FOF_NOERRORUI, "src"},
                        Case{"a new file", false, false, 0, "new"},
                        Case{"a new file under a temporary name", false, true, 0, "new"}}) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    const std::string data = fileop_test::PatternBytes(1 << 20);
    tree.WriteFile("src", data);
    tree.MakeDir("out");
    tree.WriteFile("out/src", "old contents");
    FaultyCalls calls;
    calls.fail_writes_after_bytes = 300 * 1024;
    calls.no_copy_range = c.no_copy_range;
    calls.no_anonymous_files = c.no_anonymous_files;
    ScriptedUi ui;
    // With FOF_MULTIDESTFILES the target is the full path of the copy, so a case can aim at the
    // existing "src" or at the unused name "new".
    const std::string target = tree.Path(std::string("out/") + c.target);
    const auto result =
        RunOperation(FO_COPY, {tree.Path("src")}, {target}, c.flags | FOF_MULTIDESTFILES, ui, calls);
    EXPECT_EQ(result.code, ENOSPC);
    // The failure's path names the source, while the reason names the target together with the
    // system's error text.
    EXPECT_EQ(result.failure.path, tree.Path("src"));
    EXPECT_NE(result.failure.reason.find(target), std::string::npos) << result.failure.reason;
    EXPECT_NE(result.failure.reason.find("No space left on device"), std::string::npos)
        << result.failure.reason;
    // FOF_NOERRORUI only stops the error from being shown. The code and the reason are still
    // returned, as the checks above require in every case.
    EXPECT_EQ(ui.errors.size(), (c.flags & FOF_NOERRORUI) != 0 ? 0u : 1u);
    EXPECT_GT(calls.written, 0);  // it did fail half way
    // In the cases aimed at "new" this also shows that the unfinished file is gone.
    EXPECT_EQ(tree.List("out"), (std::vector<std::string>{"src"}));
    EXPECT_EQ(tree.Read("out/src"), "old contents");
    EXPECT_EQ(tree.Read("src"), data);
  }
}

TEST(FileOperationCopy, AReadThatFailsHalfWayStopsWithItsCode) {
  TempTree tree;
  tree.WriteFile("src", fileop_test::PatternBytes(1 << 20));
  FaultyCalls calls;
  // Without cloning and copy_file_range the data has to pass through plain reads, where the
  // failure after 200 KiB of 1 MiB is set to happen.
  calls.no_copy_range = true;
  calls.no_clone = true;
  calls.fail_reads_after_bytes = 200 * 1024;
  ScriptedUi ui;
  const auto result =
      RunOperation(FO_COPY, {tree.Path("src")}, {tree.Path("out")}, FOF_NOCONFIRMMKDIR, ui, calls);
  EXPECT_EQ(result.code, EIO);
  // Neither a partial file nor a temporary name may remain after the error.
  EXPECT_EQ(tree.List("out"), std::vector<std::string>{});
}

TEST(FileOperationCopy, ACancelHalfWayRemovesThePartialCopyAndKeepsTheRest) {
  TempTree tree;
  const std::string data = fileop_test::PatternBytes(4 << 20);
  tree.WriteFile("first", "first");
  tree.WriteFile("second", data);
  tree.MakeDir("out");
  tree.WriteFile("out/second", "old");
  FaultyCalls calls;
  // A clone shares the data in one step, which would leave no half-way point at which to cancel.
  calls.no_clone = true;
  ScriptedUi ui;
  ui.shows_progress = true;
  ui.cancel_after_updates = 8;
  const auto result = RunOperation(FO_COPY, {tree.Path("first"), tree.Path("second")}, {tree.Path("out")},
                                   FOF_NOCONFIRMATION, ui, calls);
  EXPECT_EQ(result.code, kFileOperationCancelled);
  EXPECT_TRUE(result.aborted);
  EXPECT_GT(calls.written, 0);
  // The 5 added bytes are the contents of "first", which finished before the cancel. A total below
  // both sizes together proves that "second" was never written completely.
  EXPECT_LT(calls.written, static_cast<std::int64_t>(data.size()) + 5);
  EXPECT_EQ(tree.List("out"), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(tree.Read("out/first"), "first");
  // FOF_NOCONFIRMATION had already allowed the overwrite, yet the old file stays because its
  // replacement was never finished.
  EXPECT_EQ(tree.Read("out/second"), "old");
  EXPECT_EQ(tree.Read("second"), data);
  // The progress display has to be closed exactly once, on a cancelled run too.
  EXPECT_EQ(ui.ended, 1);
}

// The hook on the first write looks at the target while the copy is under way and may then put
// something in its place. The engine therefore meets the collision only when it gives the finished
// folder its name, and must settle it by the same flags as one found at the start.
TEST(FileOperationCopy, ANewFolderTakesItsNameOnlyOnceItsContentsAreIn) {
  enum class Intruder { kNone, kFolder, kFile };
  struct Case {
    const char* name;
    Intruder appears;  // what takes the folder's name while it is being copied
    FILEOP_FLAGS flags;
    int code;
    std::vector<std::string> out;
  };
  for (const Case& c : {
           Case{"nothing in the way", Intruder::kNone, 0, 0, {"t/", "t/a", "t/sub/", "t/sub/b"}},
           Case{"a folder appears: the copy merges into it",
                Intruder::kFolder,
                0,
                0,
                {"t/", "t/a", "t/other", "t/sub/", "t/sub/b"}},
           Case{"a folder appears, rename on collision",
                Intruder::kFolder,
                FOF_RENAMEONCOLLISION,
                0,
                {"t (2)/", "t (2)/a", "t (2)/sub/", "t (2)/sub/b", "t/", "t/other"}},
           Case{"a file appears, which a folder cannot replace",
                Intruder::kFile,
                FOF_NOCONFIRMATION,
                ENOTDIR,
                {"t"}},
       }) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.MakeDir("src");
    tree.MakeDir("src/t");
    tree.WriteFile("src/t/a", "a");
    tree.MakeDir("src/t/sub");
    tree.WriteFile("src/t/sub/b", "b");
    tree.MakeDir("out");
    FaultyCalls calls;
    // The hook runs on writes, so cloning is switched off to make sure that there are some.
    calls.no_clone = true;
    bool visible_while_written = false;
    bool first_write = true;
    calls.after_write = [&](std::int64_t) {
      // The intruder is made only once; later writes must not try to create it again.
      if (!first_write) return;
      first_write = false;
      // Looked up before the intruder is created, since afterwards the name would exist in any
      // case.
      visible_while_written = tree.Exists("out/t");
      if (c.appears == Intruder::kFolder) {
        tree.MakeDir("out/t");
        tree.WriteFile("out/t/other", "other");
      } else if (c.appears == Intruder::kFile) {
        tree.WriteFile("out/t", "mine");
      }
    };
    ScriptedUi ui;
    const auto result = RunOperation(FO_COPY, {tree.Path("src/t")}, {tree.Path("out")}, c.flags, ui, calls);
    EXPECT_EQ(result.code, c.code) << result.failure.reason;
    EXPECT_FALSE(visible_while_written);
    EXPECT_EQ(tree.List("out"), c.out);
    // FOF_NOCONFIRMATION doesn't let a folder replace a file, so the intruder must keep its
    // contents while the copied tree is dropped.
    if (c.appears == Intruder::kFile) {
      EXPECT_EQ(tree.Read("out/t"), "mine");
    }
  }
}

// Both ways of stopping happen inside a 4 MiB file within a folder that is new to the target. The
// small file may have been copied in full by then, but it has to vanish with the rest of the
// unfinished folder.
TEST(FileOperationCopy, AFailureOrCancelInANewTreeLeavesNeitherThePartFilledFolderNorATemporary) {
  struct Case {
    const char* name;
    bool cancel;
  };
  for (const Case& c : {Case{"a write fails", false}, Case{"a cancel", true}}) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    const std::string big = fileop_test::PatternBytes(4 << 20);
    tree.MakeDir("t");
    tree.WriteFile("t/small", "small");
    tree.WriteFile("t/big", big);
    tree.MakeDir("out");
    FaultyCalls calls;
    calls.no_clone = true;
    ScriptedUi ui;
    if (c.cancel) {
      ui.shows_progress = true;
      ui.cancel_after_updates = 12;
    } else {
      // One of the big file's four MiB can be written before the failure.
      calls.fail_writes_after_bytes = 1 << 20;
    }
    const auto result = RunOperation(FO_COPY, {tree.Path("t")}, {tree.Path("out")}, 0, ui, calls);
    EXPECT_EQ(result.code, c.cancel ? kFileOperationCancelled : ENOSPC);
    // "small" has 5 bytes, so a larger count means that the big file was begun, whichever of the
    // two is copied first.
    EXPECT_GT(calls.written, 5);  // it stopped half way through the big file
    EXPECT_LT(calls.written, static_cast<std::int64_t>(big.size()));
    // A new folder takes its name only once all of its contents are in.
    EXPECT_EQ(tree.List("out"), std::vector<std::string>{});
    if (!c.cancel) {
      // Messages name the folder as the user knows it.
      EXPECT_EQ(result.failure.reason.find(".~qop-"), std::string::npos) << result.failure.reason;
      EXPECT_NE(result.failure.reason.find(tree.Path("out/t/big")), std::string::npos)
          << result.failure.reason;
    }
  }
}

// The source is one folder with two files, so the totals are 3 items, the folder included, and
// 1000 + 234 = 1234 bytes.
TEST(FileOperationCopy, ProgressShowsTitleTotalsAndNamesAsTheFlagsSay) {
  struct Case {
    const char* name;
    FILEOP_FLAGS flags;
    bool begun;
    bool names;
  };
  for (const Case& c : {Case{"full", 0, true, true}, Case{"simple", FOF_SIMPLEPROGRESS, true, false},
                        Case{"silent", FOF_SILENT, false, false}}) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.MakeDir("src");
    tree.WriteFile("src/a", std::string(1000, 'a'));
    tree.WriteFile("src/b", std::string(234, 'b'));
    ScriptedUi ui;
    ui.shows_progress = true;
    const auto result =
        RunOperation(FO_COPY, {tree.Path("src")}, {tree.Path("out")}, c.flags | FOF_NOCONFIRMMKDIR, ui,
                     SystemFileSystemCalls(), 64 * 1024, "Backing up");
    ASSERT_EQ(result.code, 0);
    ASSERT_EQ(ui.begun.size(), c.begun ? 1u : 0u);
    EXPECT_EQ(ui.ended, c.begun ? 1 : 0);
    // A silent run must report no states either, and ui.ended above stays 0 because nothing was
    // begun. The remaining checks would index an empty list.
    if (!c.begun) {
      EXPECT_TRUE(ui.states.empty());
      continue;
    }
    EXPECT_EQ(ui.begun[0].title, "Backing up");
    EXPECT_EQ(ui.begun[0].items, 3u);
    EXPECT_EQ(ui.begun[0].bytes, 1234u);
    EXPECT_EQ(ui.begun[0].show_names, c.names);
    ASSERT_FALSE(ui.states.empty());
    // The last state has to reach the announced totals exactly, or the display would end short of
    // complete.
    EXPECT_EQ(ui.states.back().items_done, 3u);
    EXPECT_EQ(ui.states.back().bytes_done, 1234u);
    bool any_name = false;
    // A single state may lack a name even in full mode, so all of them are searched. In simple
    // mode not one may carry a name.
    for (const ProgressState& state : ui.states) any_name = any_name || !state.current.empty();
    EXPECT_EQ(any_name, c.names);
  }
}

TEST(FileOperationCopy, SetUserIdBitsAreDroppedWhenTheCopyHasAnotherOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing a file's owner needs root";
  TempTree tree;
  tree.WriteFile("tool", "#!/bin/sh\n", 0755);
  ASSERT_EQ(::chown(tree.Path("tool").c_str(), 12345, 12345), 0);
  // This has to follow the chown, because changing the owner of an executable file clears its
  // set-user-ID and set-group-ID bits. 06755 is both of those bits on top of 0755, and only 0755
  // may reach the copy.
  ASSERT_EQ(::chmod(tree.Path("tool").c_str(), 06755), 0);
  ScriptedUi ui;
  const auto result = RunOperation(FO_COPY, {tree.Path("tool")}, {tree.Path("out")}, FOF_NOCONFIRMMKDIR, ui);
  ASSERT_EQ(result.code, 0);
  EXPECT_EQ(tree.LStat("out/tool").st_mode & 07777, 0755u);
}

// Each case forces another way of copying, and none may turn the 256 MiB hole into stored zeros.
// The contents are checked as well, since a copy that skips holes could also lose or shift the
// data between them.
TEST(FileOperationCopy, HolesOfASparseFileStayHoles) {
  struct Case {
    const char* name;
    bool no_clone;
    bool no_copy_range;
  };
  for (const Case& c : {Case{"the fastest way", false, false}, Case{"copy_file_range", true, false},
                        Case{"reads and writes", true, true}}) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    constexpr off_t kSize = off_t{256} << 20;
    const std::string sparse = tree.SparseFile("sparse", kSize);
    // Four bytes of data in the middle of 256 MiB of hole, and one at the very end.
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::pwrite(fd, "data", 4, kSize / 2), 4);
    // With data in the last byte, a copy that stops at the final hole or merely extends the file
    // to its size is caught.
    ASSERT_EQ(::pwrite(fd, "e", 1, kSize - 1), 1);
    ::close(fd);
    FaultyCalls calls;
    calls.no_clone = c.no_clone;
    calls.no_copy_range = c.no_copy_range;
    ScriptedUi ui;
    const auto result = RunOperation(FO_COPY, {sparse}, {tree.Path("out")}, FOF_NOCONFIRMMKDIR, ui, calls);
    ASSERT_EQ(result.code, 0) << result.failure.reason;
    const struct stat copy = tree.LStat("out/sparse");
    EXPECT_EQ(copy.st_size, kSize);
    // st_blocks counts units of 512 bytes. The limit of 1 MiB leaves room for whole blocks around
    // the two small pieces of data, yet is far below the 256 MiB that st_size reports.
    EXPECT_LT(copy.st_blocks * 512, 1 << 20) << "holes were written out";
    const int in = ::open(tree.Path("out/sparse").c_str(), O_RDONLY | O_CLOEXEC);
    char text[5] = {};
    EXPECT_EQ(::pread(in, text, 4, kSize / 2), 4);
    EXPECT_STREQ(text, "data");
    EXPECT_EQ(::pread(in, text, 1, kSize - 1), 1);
    EXPECT_EQ(text[0], 'e');
    // Offset 4096 lies in the first hole, which must read as zeros. The string is built with an
    // explicit length because a zero byte would end it otherwise.
    EXPECT_EQ(::pread(in, text, 4, 4096), 4);
    EXPECT_EQ(std::string(text, 4), std::string(4, '\0'));
    ::close(in);
  }
}

// The path "bind" doesn't begin with "src", so comparing path texts can't reveal that both lead to
// the same folder. The engine has to recognise the folder itself, however it is reached.
TEST(FileOperationCopy, AFolderIsNotCopiedOrMovedIntoItselfThroughABindMount) {
  if (::geteuid() != 0) GTEST_SKIP() << "a bind mount needs root";
  TempTree tree;
  tree.MakeDir("src");
  tree.MakeDir("src/sub");
  tree.WriteFile("src/sub/file", "file");
  tree.MakeDir("bind");
  // The folder itself, and a folder inside it, seen again elsewhere.
  for (const char* bound : {"src", "src/sub"}) {
    SCOPED_TRACE(bound);
    // Even root may be denied mounts, in a container for instance, so a refusal skips the test
    // instead of failing it.
    if (::mount(tree.Path(bound).c_str(), tree.Path("bind").c_str(), nullptr, MS_BIND, nullptr) != 0)
      GTEST_SKIP() << "cannot bind-mount: " << std::strerror(errno);
    for (const std::uint32_t function : {FO_COPY, FO_MOVE}) {
      ScriptedUi ui;
      const auto result =
          RunOperation(function, {tree.Path("src")}, {tree.Path("bind")}, FOF_NOCONFIRMATION, ui);
      EXPECT_NE(result.code, 0);
      EXPECT_NE(result.failure.reason.find("into itself"), std::string::npos) << result.failure.reason;
      // Checked after the copy and again after the move, so neither may have added or removed
      // anything.
      EXPECT_EQ(tree.List("src"), (std::vector<std::string>{"sub/", "sub/file"}));
    }
    ::umount2(tree.Path("bind").c_str(), MNT_DETACH);
  }
  // A folder mounted again inside itself: the walk would never end.
  tree.MakeDir("src/loop");
  // A failure here is an error and not a reason to skip, since the loop above has already shown
  // that bind mounts work.
  ASSERT_EQ(::mount(tree.Path("src").c_str(), tree.Path("src/loop").c_str(), nullptr, MS_BIND, nullptr), 0);
  ScriptedUi ui;
  const auto result = RunOperation(FO_COPY, {tree.Path("src")}, {tree.Path("out")}, FOF_NOCONFIRMMKDIR, ui);
  ::umount2(tree.Path("src/loop").c_str(), MNT_DETACH);
  // The folder is met again beneath itself, which ends the run with ELOOP and leaves nothing in
  // the target.
  EXPECT_EQ(result.code, ELOOP) << result.failure.reason;
  EXPECT_EQ(tree.List("out"), std::vector<std::string>{});
}

// In every case the items done and not_done add up to the number of sources, and skipped items are
// part of not_done. For the one that fails, skips and then cancels: "a" is done, "b" is skipped,
// "c" is cancelled and "d" never reached, which gives 1 done, 1 skipped and 3 not done.
TEST(FileOperationCopy, EverythingAStopLeftUndoneIsCounted) {
  struct Case {
    const char* name;
    std::uint32_t function;
    std::vector<std::string> sources;  // in the tree, each holding 4 bytes
    FILEOP_FLAGS flags;
    std::int64_t fail_writes_after_bytes;
    std::vector<FailureAction> answers;
    bool confirm_delete;
    std::uint64_t done;  // items in "out" afterwards
    std::uint64_t skipped;
    std::uint64_t not_done;
  };
  const std::vector<Case> cases = {
      {"all done", FO_COPY, {"a", "b", "c"}, 0, -1, {}, true, 3, 0, 0},
      {"missing while planned", FO_COPY, {"a", "missing", "b", "c"}, FOF_NOERRORUI, -1, {}, true, 0, 0, 4},
      {"missing, skipped", FO_COPY, {"a", "missing", "b"}, 0, -1, {FailureAction::kSkip}, true, 2, 1, 1},
      {"failed half way", FO_COPY, {"a", "b", "c"}, FOF_NOERRORUI, 4, {}, true, 1, 0, 2},
      {"failed, skipped, then cancelled",
       FO_COPY,
       {"a", "b", "c", "d"},
       0,
       4,
       {FailureAction::kSkip, FailureAction::kCancel},
       true,
       1,
       1,
       3},
      {"moved, failed half way", FO_MOVE, {"a", "b", "c"}, FOF_NOERRORUI, 4, {}, true, 1, 0, 2},
      {"delete declined", FO_DELETE, {"a", "b", "c"}, 0, -1, {}, false, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    std::vector<std::string> sources;
    for (const std::string& name : c.sources) {
      // "missing" is passed as a source but never created, so the engine finds it absent.
      if (name != "missing") tree.WriteFile(name, "data");
      sources.push_back(tree.Path(name));
    }
    tree.MakeDir("out");
    FaultyCalls calls;
    // Each source holds 4 bytes, so a limit of 4 lets exactly one file through and fails the next.
    // A limit of -1 means no failure.
    calls.fail_writes_after_bytes = c.fail_writes_after_bytes;
    calls.no_clone = calls.no_copy_range = true;
    // A move within one file system would be a mere rename and write nothing. Making renames fail
    // as if across devices forces a copy, so that the write limit applies to moves too.
    calls.renames_cross_devices = c.function == FO_MOVE;
    ScriptedUi ui;
    ui.failure_answers = c.answers;
    ui.confirm_delete = c.confirm_delete;
    const auto result = RunOperation(
        c.function, sources,
        c.function == FO_DELETE ? std::vector<std::string>{} : std::vector<std::string>{tree.Path("out")},
        c.flags, ui, calls);
    EXPECT_EQ(result.failure.skipped, c.skipped) << result.failure.reason;
    EXPECT_EQ(result.failure.not_done, c.not_done) << result.failure.reason;
    // aborted follows from the count alone: it is set as soon as a single item was left undone,
    // whether by a skip, an error, a cancel or a declined question.
    EXPECT_EQ(result.aborted, c.not_done > 0);
    // Every source is a plain file, so the number of entries in "out" is the number of items done.
    // The declined delete puts nothing there and expects 0.
    EXPECT_EQ(tree.List("out").size(), c.done);
  }
}

// A folder whose first collision was skipped and whose second, overwritten, then failed: the
// folder is one item, counted once whatever the answer to the failure.
TEST(FileOperationCopy, AnItemPartlySkippedAndThenFailedIsCountedOnce) {
  // Answers the failure as the case says; what comes after it no longer fails.
  class Ui : public ScriptedUi {
   public:
    Ui(FaultyCalls& calls, FailureAction answer) : calls_(calls), answer_(answer) {}
    // Replaces the scripted failure answers with one fixed answer and records the path, so the
    // test can count how often it was asked.
    FailureAction AskAboutFailure(const std::string& path, const std::string&) override {
      failed.push_back(path);
      calls_.fail_writes_after_bytes = -1;
      return answer_;
    }

   private:
    // Held by reference so that lifting the limit affects the running operation. The calls object
    // must outlive this one, and it does because the test declares it first.
    FaultyCalls& calls_;
    FailureAction answer_;
  };
  struct Case {
    const char* name;
    FailureAction answer;
    std::uint64_t skipped;
    std::uint64_t not_done;
  };
  // The sources are the items "d" and "e". A cancel leaves both undone, with none counted as
  // skipped. After a skip or a retry "e" is copied, and "d" counts once as skipped and once as not
  // done, because its first collision was skipped even where the second file succeeds on retry.
  for (const Case& c :
       {Case{"stopped", FailureAction::kCancel, 0, 2}, Case{"skipped", FailureAction::kSkip, 1, 1},
        Case{"tried again", FailureAction::kRetry, 1, 1}}) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.MakeDir("d");
    tree.MakeDir("out");
    tree.MakeDir("out/d");
    tree.WriteFile("d/x", "new x");
    tree.WriteFile("d/y", "new y");
    tree.WriteFile("e", "e");
    tree.WriteFile("out/d/x", "old");
    tree.WriteFile("out/d/y", "old");
    FaultyCalls calls;
    calls.no_clone = calls.no_copy_range = true;
    // With a limit of 0 the very first write fails, and that belongs to the collision answered
    // with overwrite, as the skipped one writes nothing.
    calls.fail_writes_after_bytes = 0;
    Ui ui(calls, c.answer);
    // Whichever collision comes first is skipped; the second is overwritten and fails.
    const CollisionAnswer skip{CollisionAction::kSkip, false};
    const CollisionAnswer overwrite{CollisionAction::kOverwrite, false};
    // The folder has only two collisions, but the pair is queued twice, so a retry that meets them
    // again finds the same answers.
    ui.collision_answers = {skip, overwrite, skip, overwrite};
    const auto result =
        RunOperation(FO_COPY, {tree.Path("d"), tree.Path("e")}, {tree.Path("out")}, 0, ui, calls);
    EXPECT_EQ(result.failure.skipped, c.skipped) << result.failure.reason;
    EXPECT_EQ(result.failure.not_done, c.not_done) << result.failure.reason;
    // True in all three cases, the successful retry included, because the skipped file still
    // leaves "d" incomplete.
    EXPECT_TRUE(result.aborted);
    EXPECT_EQ(ui.failed.size(), 1u);
    // "e" comes after the folder, so it is copied unless the answer ended the run. Its write
    // succeeds because the failure limit was lifted when the question was asked.
    EXPECT_EQ(tree.Exists("out/e"), c.answer != FailureAction::kCancel);
  }
}

}  // namespace
}  // namespace quillon::platform
