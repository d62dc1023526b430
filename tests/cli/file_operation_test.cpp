// quillon copy, move, delete and rename as a user runs them, answering on standard input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_tool.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

// Runs copy, move, delete and rename through the tool itself and checks the exit code, standard
// error and what is left on disk. A test builds its files in its own temporary tree with the
// fixture's helpers, hands over the arguments together with all of standard input, and then reads
// the tree back. Where something must happen while the tool waits for an answer, the test drives a
// RunningTool step by step instead: read up to the prompt, act, then wait for the end.
ToolResult RunWithInput(const std::vector<std::string>& args, const std::string& input) {
  return RunToolWithInput(args, input);
}

// Each test gets a new fixture object and so a tree of its own. Write, Read and Exists take paths
// below that tree, while arguments and expected messages need the full path that P gives.
class FileOperationCommand : public ::testing::Test {
 protected:
  // The argument must not start with a slash: joining an absolute path would drop dir_ and point
  // outside the tree.
  std::string P(const std::string& relative) const { return (dir_ / relative).string(); }
  void Write(const std::string& relative, const std::string& contents) const {
    // An ofstream does not make folders, so the parents come first; folders already there are no
    // error.
    fs::create_directories((dir_ / relative).parent_path());
    // The stream is a temporary, closed at the end of this statement, so the contents are on disk
    // before the tool starts. A file already there is replaced.
    std::ofstream(dir_ / relative, std::ios::binary) << contents;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(dir_ / relative, std::ios::binary);
    // A marker rather than an empty string, so that one comparison tells a file that is not there
    // from an empty one.
    if (!in) return "<missing>";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // symlink_status does not follow links, so a link whose target is gone still counts as there.
  bool Exists(const std::string& relative) const { return fs::exists(fs::symlink_status(dir_ / relative)); }

  TempTree tree_;
  // Members are initialised in the order they are declared: dir_ needs tree_, and data_home_ needs
  // dir_. Keep the three in this order.
  fs::path dir_ = tree_.Root();
  // The trash goes to the test's own folder, never the user's.
  ScopedEnv data_home_{"XDG_DATA_HOME", (dir_ / "data").string()};
};

TEST_F(FileOperationCommand, CopiesIntoATargetFolderAfterAskingToMakeIt) {
  Write("src/a.txt", "a");
  Write("src/sub/b.txt", "b");
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string input;
    int exit_code;
    bool made;
    std::string err;  // the command's last message
  };
  for (const Case& c : {Case{"answered yes", {}, "y\n", 0, true, ""},
                        Case{"no answer",
                             {},
                             "",
                             1,
                             false,
                             "quillon copy: no answer could be asked, as standard input is not a terminal; "
                             "--no-mkdir-confirm or "
                             "--yes would make the missing folder\nquillon copy: 1 item not done\n"},
                        Case{"answered no",
                             {},
                             "n\n",
                             1,
                             false,
                             "quillon copy: cancelled by the user\nquillon copy: 1 item not done\n"},
                        Case{"--no-mkdir-confirm", {"--no-mkdir-confirm"}, "", 0, true, ""}}) {
    SCOPED_TRACE(c.name);
    // Each case must start without the target folder. Left over from "answered yes", it would keep
    // the question from being asked in the next case.
    fs::remove_all(dir_ / "out");
    std::vector<std::string> args = {"copy"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {P("src"), P("out")});
    const ToolResult r = RunWithInput(args, c.input);
    EXPECT_EQ(r.exitCode, c.exit_code) << r.err;
    // The source folder keeps its own name inside the new one, so src/sub/b.txt arrives as
    // out/src/sub/b.txt. The marker from Read stands for "not made".
    EXPECT_EQ(Read("out/src/sub/b.txt"), c.made ? "b" : "<missing>");
    // Every string ends with the empty one, so the cases that succeed check nothing here.
    EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
    // The question says what will be made, and how to copy to that name instead.
    if (c.input != "") {
      // Only the cases with an answer on standard input are held to the full wording of the
      // question.
      EXPECT_NE(r.err.find("'" + P("out") + "' does not exist: make it as a folder and copy '" + P("src") +
                           "' into it (to copy it to that name instead, use --multi-dest)? [y/N]"),
                std::string::npos)
          << r.err;
    }
  }
}

TEST_F(FileOperationCommand, CollisionsAreAnsweredOnStandardInputOrByOptions) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string input;
    std::string target;   // contents of out/a.txt afterwards
    std::string renamed;  // contents of out/a (2).txt afterwards
    std::string err;      // a part of standard error
    int exit_code = 0;
  };
  // The start of the last message in both skipping cases. "skip" adds the newline at once, so no
  // hint may follow an answer that was given; "no answer skips" goes on with the options that
  // would have settled it.
  const std::string skipped = "quillon copy: 1 item not done (skipped)";
  for (const Case& c :
       {Case{"overwrite", {}, "o\n", "new", "<missing>", "already exists"},
        Case{"rename", {}, "r\n", "old", "new", "already exists"},
        Case{"skip", {}, "s\n", "old", "<missing>", skipped + "\n", 1},
        Case{"no answer skips",
             {},
             "",
             "old",
             "<missing>",
             skipped +
                 "; no answer could be asked, as standard input is not a terminal; --yes would overwrite "
                 "what is there, --rename-on-collision would give the new item a free name\n",
             1},
        Case{"--yes", {"--yes"}, "", "new", "<missing>", ""},
        Case{"--rename-on-collision", {"--rename-on-collision"}, "", "old", "new", ""}}) {
    SCOPED_TRACE(c.name);
    Write("a.txt", "new");
    // Clears the "a (2).txt" left by the rename case, which would otherwise be read as "new" in
    // the skip case after it. The old target is then written afresh, as the overwrite case changed
    // it.
    fs::remove_all(dir_ / "out");
    Write("out/a.txt", "old");
    std::vector<std::string> args = {"copy"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {P("a.txt"), P("out")});
    const ToolResult r = RunWithInput(args, c.input);
    EXPECT_EQ(r.exitCode, c.exit_code) << r.err;
    EXPECT_EQ(Read("out/a.txt"), c.target);
    EXPECT_EQ(Read("out/a (2).txt"), c.renamed);
    // An empty err is found at position 0 of any text, so the two cases settled by an option do
    // not check standard error.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

// The steps build on each other: pair1 becomes one, then uno, which is deleted; pair2 becomes two,
// which ends in the trash. A failure early on makes the later checks fail too.
TEST_F(FileOperationCommand, MovesRenamesAndDeletes) {
  Write("m/x", "x");
  Write("pair1", "1");
  Write("pair2", "2");
  EXPECT_EQ(RunWithInput({"move", "--no-mkdir-confirm", P("m"), P("moved")}, "").exitCode, 0);
  EXPECT_EQ(Read("moved/m/x"), "x");
  EXPECT_FALSE(Exists("m"));

  // With --multi-dest the first half of the paths are sources and the second half their targets in
  // the same order: pair1 becomes one and pair2 becomes two.
  EXPECT_EQ(RunWithInput({"move", "--multi-dest", P("pair1"), P("pair2"), P("one"), P("two")}, "").exitCode,
            0);
  EXPECT_EQ(Read("one"), "1");
  EXPECT_EQ(Read("two"), "2");

  // The new name is given without a folder, and the file stays in the one it was in.
  EXPECT_EQ(RunWithInput({"rename", P("one"), "uno"}, "").exitCode, 0);
  EXPECT_EQ(Read("uno"), "1");

  // Delete asks; no answer keeps the file, "y" deletes it; --undo puts it in the trash.
  ToolResult r = RunWithInput({"delete", P("uno")}, "");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("delete '" + P("uno") + "' for good?"), std::string::npos) << r.err;
  EXPECT_TRUE(Exists("uno"));
  EXPECT_EQ(RunWithInput({"delete", P("uno")}, "y\n").exitCode, 0);
  EXPECT_FALSE(Exists("uno"));
  r = RunWithInput({"delete", "--undo", "--yes", P("two")}, "");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The trash lies under the folder that data_home_ set. The contents go to files, and the info
  // file of the same name records the full path the item came from.
  EXPECT_EQ(Read("data/Trash/files/two"), "2");
  EXPECT_NE(Read("data/Trash/info/two.trashinfo").find("Path=" + P("two") + "\n"), std::string::npos);
}

// A tree copied, moved and deleted on one thread or several comes out the same.
TEST_F(FileOperationCommand, TreesComeOutTheSameOnAnyNumberOfThreads) {
  // 3 folders of 150 files make 450 items, each holding its own number as text.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 150; ++j)
      Write("src/" + std::to_string(i) + "/" + std::to_string(j), std::to_string(j));
  // Listed once, before any run, so both thread counts are held to the same list. List gives paths
  // relative to the folder it is asked for, so the copies compare equal to src.
  const std::vector<std::string> expected = tree_.List("src");
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    // The thread count is part of the names, so the second round does not meet the folders of the
    // first.
    const std::string copy = std::string("copy-") + threads;
    const std::string moved = std::string("moved-") + threads;
    ToolResult r = RunWithInput({"copy", "--threads", threads, "--no-mkdir-confirm", P("src"), P(copy)}, "");
    // Stops the test on failure, as the move and the delete below work on what this step made.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tree_.List(copy + "/src"), expected);
    // A spot check of contents besides the names: the last file written, 149 in folder 2.
    EXPECT_EQ(Read(copy + "/src/2/149"), "149");
    r = RunWithInput({"move", "--threads", threads, "--no-mkdir-confirm", P(copy + "/src"), P(moved)}, "");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tree_.List(moved + "/src"), expected);
    r = RunWithInput({"delete", "--threads", threads, "--yes", P(moved)}, "");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(Exists(moved));
  }
}

TEST_F(FileOperationCommand, AFailureNamesThePathAndTheReason) {
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "--no-error-ui" : "errors shown");
    std::vector<std::string> args = {"copy", "--yes"};
    if (quiet) args.push_back("--no-error-ui");
    args.insert(args.end(), {P("missing file"), P("out")});
    const ToolResult r = RunWithInput(args, "");
    EXPECT_EQ(r.exitCode, 1);
    // With --no-error-ui the line ends after the reason. Without it the question follows, and the
    // empty input shows up as "no answer".
    EXPECT_NE(r.err.find("cannot find '" + P("missing file") + "': no such file or directory" +
                         (quiet ? "\n" : ": [s]kip, [r]etry, [c]ancel? (no answer: taken as no)\n")),
              std::string::npos)
        << r.err;
    // Said once, whoever says it.
    EXPECT_EQ(r.err.find("cannot find"), r.err.rfind("cannot find")) << r.err;
  }
  // A name planted by someone else cannot drive the user's terminal through a message.
  for (const bool quiet : {false, true}) {
    std::vector<std::string> args = {"delete", "--yes"};
    if (quiet) args.push_back("--no-error-ui");
    // One sequence in this name sets a terminal's title and the other clears its screen. No such
    // file exists, so the name reaches the error message through the failed delete.
    args.push_back(P("gone\x1b]0;title\x07\x1b[2J"));
    const ToolResult r = RunWithInput(args, "");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.find_first_of("\x1b\x07"), std::string::npos) << r.err;
    // The bytes are spelled out instead of dropped: escape as \033 and bell as \a.
    EXPECT_NE(r.err.find("gone\\033]0;title\\a\\033[2J"), std::string::npos) << r.err;
  }
}

TEST_F(FileOperationCommand, AFailedItemCanBeSkippedOrTriedAgain) {
  Write("b", "b");
  // Skipped: the rest is done, the skipped one counted.
  ToolResult r = RunWithInput({"copy", "--no-mkdir-confirm", P("missing"), P("b"), P("out")}, "s\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Read("out/b"), "b");
  EXPECT_TRUE(r.err.ends_with("quillon copy: 1 item not done (skipped)\n")) << r.err;
  // Cancelled: it stops there, as --no-error-ui stops without asking.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"copy", "--no-mkdir-confirm", P("missing"), P("b"), P("out2")},
        {"copy", "--no-mkdir-confirm", "--no-error-ui", P("missing"), P("b"), P("out2")}}) {
    // Both commands get the same answer, though the one with --no-error-ui never asks for it.
    r = RunWithInput(args, "c\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Read("out2/b"), "<missing>");
    // Two items: the one that failed and b, which was not tried. After a skip only the failed one
    // counted.
    EXPECT_TRUE(r.err.ends_with("quillon copy: 2 items not done\n")) << r.err;
  }
  // Tried again after the file came: done.
  RunningTool tool({"copy", "--no-mkdir-confirm", P("late"), P("b"), P("out3")}, {.keep_input_open = true});
  // The file must still be missing at the first try, so it is written only once the question is
  // open, and before the answer is sent. Input kept open makes the tool wait here.
  tool.ReadErrorUntil("[c]ancel? ");
  Write("late", "late");
  tool.Answer("r\n");
  r = tool.Wait();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Read("out3/late"), "late");
  EXPECT_EQ(Read("out3/b"), "b");
}

TEST_F(FileOperationCommand, AFailedRenameCanBeSkippedOrStopsTheRest) {
  Write("one", "1");
  // Sources first, then as many new names: missing would become m2, and one becomes uno.
  const std::vector<std::string> renames = {P("missing"), P("one"), "m2", "uno"};
  std::vector<std::string> args = {"rename"};
  args.insert(args.end(), renames.begin(), renames.end());
  ToolResult r = RunWithInput(args, "s\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(
      r.err.find("cannot find '" + P("missing") + "': no such file or directory: [s]kip, [r]etry, [c]ancel?"),
      std::string::npos)
      << r.err;
  EXPECT_TRUE(r.err.ends_with("quillon rename: 1 item not done (skipped)\n")) << r.err;
  EXPECT_EQ(Read("uno"), "1");
  // Without the question it stops at the failure.
  args = {"rename", "--no-error-ui", P("missing"), P("uno"), "m2", "one"};
  // The answer is offered all the same. Were it read, missing would be skipped and uno renamed to
  // one, which the last check would notice.
  r = RunWithInput(args, "s\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.find("[s]kip"), std::string::npos) << r.err;
  EXPECT_EQ(Read("uno"), "1");
}

TEST_F(FileOperationCommand, CtrlCCleansUpAndEndsTheToolBySigint) {
  Write("a.txt", "new");
  Write("out/a.txt", "old");
  // The tool waits for an answer; Ctrl-C comes then.
  RunningTool tool({"copy", P("a.txt"), P("out")}, {.keep_input_open = true});
  // Waiting for the end of the question makes the signal arrive while the tool is asking, before
  // it has touched the target.
  EXPECT_NE(tool.ReadErrorUntil("[c]ancel? "), "");
  tool.Signal(SIGINT);
  const ToolResult r = tool.Wait();
  // An end by a signal is reported the way a shell does, as 128 plus its number: 130 for SIGINT.
  EXPECT_EQ(r.exitCode, 128 + SIGINT) << r.err;
  EXPECT_NE(r.err.find("quillon copy: cancelled by Ctrl-C\n"), std::string::npos) << r.err;
  EXPECT_EQ(Read("out/a.txt"), "old");
  EXPECT_EQ(tree_.List("out"), std::vector<std::string>{"a.txt"});  // no temporary left
}

TEST_F(FileOperationCommand, UsageErrors) {
  Write("a", "a");
  // Among these, --multi-dest with three paths cannot be split into equal halves of sources and
  // targets, and neither can the three given to rename.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"copy"},
                                               {"copy", P("a")},
                                               {"delete"},
                                               {"rename", P("a")},
                                               {"rename", P("a"), "b", "c"},
                                               {"copy", "--bogus", P("a"), P("b")},
                                               {"copy", "--multi-dest", P("a"), P("b"), P("c")},
                                               {"copy", "--title"},
                                               {"copy", "", P("b")}}) {
    const ToolResult r = RunWithInput(args, "");
    EXPECT_EQ(r.exitCode, 2) << args.size() << " " << r.err;
    // rfind from position 0 can match only at the very start, so this checks that the message
    // begins with the command's name.
    EXPECT_EQ(r.err.rfind("quillon " + args[0] + ": ", 0), 0u) << r.err;
  }
  const ToolResult help = RunWithInput({"copy", "--help"}, "");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--rename-on-collision"), std::string::npos);
  EXPECT_NE(help.out.find("quillon copy [OPTIONS] --multi-dest SOURCE... TARGET..."), std::string::npos);
  // None of the refused commands may have touched the file they named.
  EXPECT_EQ(Read("a"), "a");
}

TEST_F(FileOperationCommand, PathsAfterADoubleDashMayStartWithADash) {
  Write("-odd", "odd");
  const fs::path cwd = fs::current_path();
  // The argument itself has to begin with a dash, which a full path from P would not, so the tool
  // must run inside the tree. The old folder is restored before the checks, so later tests do not
  // run from here.
  fs::current_path(dir_);
  const ToolResult r = RunWithInput({"copy", "--no-mkdir-confirm", "--", "-odd", "out"}, "");
  fs::current_path(cwd);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Read("out/-odd"), "odd");
}

}  // namespace
}  // namespace quillon::test
