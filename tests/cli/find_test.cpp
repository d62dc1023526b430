// quillon find, run as a user would.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/temp_tree.h"
#include "support/time_zone.h"

namespace quillon::test {
namespace {

// Runs find as a separate process and compares the paths or records it prints, its error text and
// its exit code with what a small known tree should give. SetUp builds that tree anew for each
// test, and many tests add files of their own. Small helpers cut the output into lines and fields,
// and most comparisons sort the paths first; the thread test compares raw output, because there
// the order counts. Finding nothing exits with 0, a start that cannot be searched with 1 and wrong
// arguments with 2.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Empty fields are kept, so n separators give n + 1 fields. The NUL test relies on that: a
// separator at the very end leaves an empty last field.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at; (at = line.find(separator, start)) != std::string::npos; start = at + 1)
    fields.push_back(line.substr(start, at - start));
  // What follows the last separator, or the whole line if there was none.
  fields.push_back(line.substr(start));
  return fields;
}

class FindCommand : public ::testing::Test {
 protected:
  // The locale is fixed so that dates and messages do not depend on who runs the tests. Many
  // expected lists below name these files, so a change here reaches most tests.
  void SetUp() override {
    ::setenv("LC_ALL", "C", 1);
    // Five bytes, which the long listing must report as the size.
    tree_.WriteFile("a.txt", "12345");
    tree_.WriteFile("b.log");
    tree_.WriteFile(".h.txt");
    tree_.MakeDir("sub");
    // The upper-case extension shows that masks ignore case, and the mode without write permission
    // gives the read-only flag in the long listing.
    tree_.WriteFile("sub/c.TXT", "", 0444);
    tree_.MakeDir(".hid");
    // Appears in no expected list, not even with --hidden: that switch admits hidden files but
    // does not enter hidden folders.
    tree_.WriteFile(".hid/d.txt");
    // Neither a regular file nor a folder; only --system lets it through.
    tree_.Fifo("pipe.txt");
  }
  std::vector<std::string> Sorted(const std::string& out) {
    std::vector<std::string> lines = Lines(out);
    // Cuts off the root so that expected lists need not know the temporary folder. The root's own
    // "." entry becomes a bare ".".
    for (std::string& l : lines)
      if (l.rfind(tree_.Root() + "/", 0) == 0) l = l.substr(tree_.Root().size() + 1);
    // Sorted by bytes, so names with a leading dot come before letters, as in the expected lists.
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  TempTree tree_;
};

TEST_F(FindCommand, PrintsOnePathALineAndTheSwitchesAdmitMore) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> expected;
  };
  // Neither --directories nor --volume adds a line here, as no folder name matches *.txt; the run
  // after the loop shows a folder being found.
  const Case cases[] = {
      {{}, {"a.txt", "sub/c.TXT"}},
      {{"--hidden"}, {".h.txt", "a.txt", "sub/c.TXT"}},
      {{"--system"}, {"a.txt", "pipe.txt", "sub/c.TXT"}},
      {{"--directories", "--hidden"}, {".h.txt", "a.txt", "sub/c.TXT"}},
      {{"--volume"}, {"a.txt", "sub/c.TXT"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"find"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("*.txt");
    args.push_back(tree_.Root());
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Sorted(r.out), c.expected) << c.options.size();
  }
  const ToolResult dirs = RunTool({"find", "--directories", "s*", tree_.Root()});
  EXPECT_EQ(Sorted(dirs.out), (std::vector<std::string>{"sub"}));
}

TEST_F(FindCommand, LongPrintsEachRecordWithTabSeparatedFields) {
  ScopedTimeZone zone("UTC0");
  // The access time comes first, then the time of writing, each in seconds and nanoseconds. They
  // differ so that swapped columns would show.
  tree_.SetTimes("a.txt", 1'720'000'000, 0, 946'684'800, 0);  // written at midnight, 1 January 2000
  // The start is given with a slash at its end, and the path printed must still have just one
  // there.
  const ToolResult r = RunTool({"find", "--long", "a.txt", tree_.Root() + "/"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  // The line is indexed next, so a wrong count has to end the test here.
  ASSERT_EQ(lines.size(), 1u);
  const std::vector<std::string> f = Split(lines[0], '\t');
  ASSERT_EQ(f.size(), 8u) << lines[0];
  EXPECT_EQ(f[0], "a.txt");
  EXPECT_EQ(f[1], tree_.Root() + "/a.txt");
  EXPECT_EQ(f[2], "");
  EXPECT_EQ(f[3], "5");
  // Only that it is filled in: the test does not set this value.
  EXPECT_FALSE(f[4].empty());
  EXPECT_EQ(f[5], "01/01/00");           // midnight: the date alone
  EXPECT_EQ(f[6], "07/03/24 09:46:40");  // the access time
  EXPECT_EQ(f[7], "-----A--");

  // The lower-case mask finds sub/c.TXT, the file without write permission, so R joins A in the
  // flags.
  const ToolResult ro = RunTool({"find", "--long", "c.txt", tree_.Root()});
  ASSERT_EQ(Lines(ro.out).size(), 1u);
  EXPECT_EQ(Split(Lines(ro.out)[0], '\t')[7], "R----A--");
  const ToolResult dir = RunTool({"find", "--long", "--directories", "sub", tree_.Root()});
  ASSERT_EQ(Lines(dir.out).size(), 1u);
  EXPECT_EQ(Split(Lines(dir.out)[0], '\t')[7], "----D---");
}

TEST_F(FindCommand, FindingNothingPrintsNothingAndSucceeds) {
  const ToolResult r = RunTool({"find", "*.nothing", tree_.Root()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const ToolResult here = RunTool({"find", "no-such-name.quillon-test"});  // the current folder
  EXPECT_EQ(here.exitCode, 0);
  EXPECT_EQ(here.out, "");
}

TEST_F(FindCommand, AStartThatCannotBeSearchedIsReported) {
  struct Case {
    std::string dir;
    std::string mask;
    std::string err;
  };
  // An empty folder name is an error and does not mean the current folder. The hint about quoting
  // comes only in the last case, where the mask has no wildcard left and the start is a file;
  // "*.txt" with the same start gets none.
  const Case cases[] = {
      {tree_.Path("missing"), "*",
       "cannot search '" + tree_.Path("missing") + "': no such file or directory\n"},
      {"", "*", "cannot search '': no such file or directory\n"},
      {tree_.Path("a.txt"), "*.txt", "cannot search '" + tree_.Path("a.txt") + "': not a directory\n"},
      // Two names the shell made of an unquoted mask.
      {tree_.Path("a.txt"), "b.log",
       "cannot search '" + tree_.Path("a.txt") +
           "': not a directory (quote the MASK, so that the shell does not expand it)\n"},
  };
  for (const Case& c : cases) {
    const ToolResult r = RunTool({"find", c.mask, c.dir});
    EXPECT_EQ(r.exitCode, 1) << c.dir;
    EXPECT_EQ(r.out, "");
    // Compared whole, so a second message or a missing newline fails too.
    EXPECT_EQ(r.err, "quillon find: " + c.err);
  }
}

TEST_F(FindCommand, AnUnreadableStartIsReported) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv to run the tool as another user";
  ::chmod(tree_.Root().c_str(), 0755);
  // Permissions do not stop root, so the tool has to run as another user. The root of the tree was
  // opened to everyone just before, so that user gets as far as this folder and is refused here.
  const std::string locked = tree_.MakeDir("locked", 0700);
  const ToolResult r =
      RunTool({"--reuid=65534", "--regid=65534", "--clear-groups", QUILLON_CLI, "find", "*", locked},
              "/usr/bin/setpriv");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "quillon find: cannot search '" + locked + "': permission denied\n");
}

TEST_F(FindCommand, MoreThanAMaskAndAFolderIsTheUnquotedMaskTrap) {
  // What the tool receives when the shell has turned an unquoted *.txt into three names.
  const ToolResult r = RunTool({"find", "a.txt", "b.txt", "c.txt"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("quote the MASK ('*.txt')"), std::string::npos) << r.err;
}

TEST_F(FindCommand, DotsAreLeftOutUnlessAskedFor) {
  const auto dots = [](const std::vector<std::string>& lines) {
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      // Entries of sub keep their folder, as in "sub/.", while those of the root have been cut to
      // a bare "." or "..", so both forms are counted.
      return l.ends_with("/.") || l.ends_with("/..") || l == "." || l == "..";
    });
  };
  EXPECT_EQ(dots(Sorted(RunTool({"find", "--directories", "--hidden", "*", tree_.Root()}).out)), 0);
  // "." and ".." of the root and of each folder entered: sub (hidden .hid is not entered).
  EXPECT_EQ(dots(Sorted(RunTool({"find", "--directories", "--hidden", "--dots", "*", tree_.Root()}).out)), 4);
}

TEST_F(FindCommand, Print0EndsEachPathOrRecordWithANul) {
  // A newline inside a name would make one path look like two lines; the NUL ends keep it whole.
  tree_.WriteFile("new\nline.txt");
  const ToolResult plain = RunTool({"find", "-0", "*.txt", tree_.Root()});
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  std::vector<std::string> paths = Split(plain.out, '\0');
  EXPECT_EQ(paths.back(), "");  // a NUL after the last one too
  paths.pop_back();
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{tree_.Path("a.txt"), tree_.Path("new\nline.txt"),
                                             tree_.Path("sub/c.TXT")}));

  const ToolResult records = RunTool({"find", "--long", "--print0", "*.txt", tree_.Root()});
  // One NUL for each of the three matches: a.txt, the name with the newline and sub/c.TXT.
  EXPECT_EQ(std::count(records.out.begin(), records.out.end(), '\0'), 3);
  // Records escape the newline in the name, so none is left in the output, not even as an end of
  // line.
  EXPECT_EQ(std::count(records.out.begin(), records.out.end(), '\n'), 0);
}

TEST_F(FindCommand, LongEscapesWhatWouldBreakARecord) {
  tree_.MakeDir("odd");
  // The name holds a real tab, a real newline and one backslash.
  tree_.WriteFile("odd/tab\there\nand\\back");
  const ToolResult r = RunTool({"find", "--long", "*", tree_.Path("odd")});
  // A raw newline would make two lines of the record, and a raw tab would give more than the eight
  // fields checked below.
  ASSERT_EQ(Lines(r.out).size(), 1u) << r.out;
  const std::vector<std::string> f = Split(Lines(r.out)[0], '\t');
  ASSERT_EQ(f.size(), 8u);
  // The backslash is doubled so that it cannot be mistaken for the start of an escape when the
  // field is read back.
  EXPECT_EQ(f[0], "tab\\there\\nand\\\\back");
  EXPECT_EQ(f[1], tree_.Path("odd") + "/tab\\there\\nand\\\\back");
}

TEST_F(FindCommand, OnATerminalNamesAreNeverWrittenRaw) {
  tree_.MakeDir("odd");
  tree_.WriteFile("odd/new\nline.txt");
  tree_.WriteFile("odd/\x1b]0;title\x07.txt");
  // The byte e9 alone is not valid UTF-8, so it is shown in octal as \351.
  tree_.WriteFile("odd/latin1-\xe9.txt");
  tree_.WriteFile("odd/caf\xc3\xa9.txt");  // valid UTF-8 stays as it is
  const ToolResult r = RunToolWith({"find", "*", tree_.Path("odd")}, {.stdout_terminal = true});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string dir = tree_.Path("odd") + "/";
  std::vector<std::string> lines = Lines(r.out);
  // The quoted lines begin with an apostrophe, which sorts before the slash of the plain path, so
  // the name left as it is comes last.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"'" + dir + "'$'\\033'']0;title'$'\\a''.txt'",
                                             "'" + dir + "latin1-'$'\\351''.txt'",
                                             "'" + dir + "new'$'\\n''line.txt'", dir + "caf\xc3\xa9.txt"}));

  const ToolResult records =
      RunToolWith({"find", "--long", "latin*", tree_.Path("odd")}, {.stdout_terminal = true});
  // Records use the bare escapes without shell quotes, as a field is not meant to be pasted into a
  // command.
  EXPECT_EQ(Split(records.out, '\t')[0], "latin1-\\351.txt");
  // Not on a terminal, a program gets the bytes of the name.
  EXPECT_EQ(RunTool({"find", "latin*", tree_.Path("odd")}).out, dir + "latin1-\xe9.txt\n");
}

TEST_F(FindCommand, IsoDatesCarryTheOffsetInForceThen) {
  // One hour ahead of UTC in winter and two in summer, changing on the last Sundays of March and
  // October.
  ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  tree_.SetTimes("a.txt", 1'700'000'000, 0, 1'720'000'000, 0);  // accessed in November, written in July
  const ToolResult r = RunTool({"find", "--long", "--time-style=iso", "a.txt", tree_.Root()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> f = Split(Lines(r.out).at(0), '\t');
  ASSERT_EQ(f.size(), 8u);
  // 09:46:40 UTC in July plus two hours. The November time below is 22:13:20 UTC plus one, so each
  // date must use its own offset and not one for both.
  EXPECT_EQ(f[5], "2024-07-03 11:46:40 +0200");
  EXPECT_EQ(f[6], "2023-11-14 23:13:20 +0100");
  EXPECT_EQ(RunTool({"find", "--long", "--time-style=full", "a.txt", tree_.Root()}).exitCode, 2);
}

TEST_F(FindCommand, AClosedPipeEndsTheSearchQuietly) {
  tree_.MakeDir("many");
  // The names alone come to more than 144,000 bytes, over the usual 64 KiB of a Linux pipe, so the
  // tool still has output to write when the pipe is closed.
  for (int i = 0; i < 4000; ++i)
    tree_.WriteFile("many/a-name-long-enough-to-fill-the-pipe-" + std::to_string(i));
  for (const bool ignore_sigpipe : {false, true}) {
    SCOPED_TRACE(ignore_sigpipe ? "SIGPIPE ignored" : "SIGPIPE as it comes");
    RunningTool tool({"find", "*", tree_.Path("many")}, {.ignore_sigpipe = ignore_sigpipe});
    // A first line read shows that the output has begun before it is cut off.
    EXPECT_NE(tool.ReadLine(), "");
    tool.CloseOutput();
    const ToolResult r = tool.Wait();
    // Left alone, SIGPIPE ends the tool, giving 128 + 13 = 141. Ignored, the write fails instead
    // and the tool exits with 1; neither way prints a message.
    EXPECT_EQ(r.exitCode, ignore_sigpipe ? 1 : 128 + SIGPIPE);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(FindCommand, AWrongArgumentPrintsOneLineAndExitsWith2) {
  const std::vector<std::vector<std::string>> cases = {{"find"},
                                                       {"find", "--bogus", "*"},
                                                       {"find", "*", "a", "b"},
                                                       {"find", "-x", "*"},
                                                       {"find", "--time-style", "x", "*"}};
  for (const auto& args : cases) {
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.exitCode, 2) << args.size();
    EXPECT_EQ(r.out, "");
    // One newline means one line: the complaint without the whole help text.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(FindCommand, HelpExplainsTheCommand) {
  const ToolResult r = RunTool({"find", "--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("usage: quillon find"), std::string::npos);
  EXPECT_NE(r.out.find("--long"), std::string::npos);
}

TEST_F(FindCommand, AMaskThatLooksLikeAnOptionFollowsDoubleDash) {
  tree_.WriteFile("-dash.txt");
  const ToolResult r = RunTool({"find", "--", "-dash.txt", tree_.Root()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Sorted(r.out), (std::vector<std::string>{"-dash.txt"}));
}

// The paths and their order are the same however many threads read the folders.
TEST_F(FindCommand, FindsTheSameInTheSameOrderOnAnyNumberOfThreads) {
  for (int i = 0; i < 6; ++i) {
    tree_.MakeDir("sub/" + std::to_string(i));
    for (int j = 0; j < 40; ++j)
      tree_.WriteFile("sub/" + std::to_string(i) + "/" + std::to_string(j) + ".txt");
  }
  // A folder without matches must not upset the order when several threads read.
  tree_.MakeDir("sub/empty");
  const ToolResult sequential = RunTool({"find", "--threads", "1", "*.txt", tree_.Root()});
  ASSERT_EQ(sequential.exitCode, 0) << sequential.err;
  // 6 folders of 40 files and the two from SetUp make 242. The count guards the reference itself,
  // as the runs below are only compared with it.
  EXPECT_EQ(Lines(sequential.out).size(), 6u * 40u + 2u);  // with a.txt and sub/c.TXT
  for (const char* threads : {"0", "2", "8"}) {
    const ToolResult r = RunTool({"find", "--threads", threads, "*.txt", tree_.Root()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Compared unsorted on purpose: the order has to match the run on one thread as well.
    EXPECT_EQ(r.out, sequential.out) << threads;
  }
}

TEST_F(FindCommand, WritesLargeOutputsWhole) {
  tree_.MakeDir("many");
  constexpr int kFiles = 8000;  // about 700 KB: beyond one output buffer
  for (int i = 0; i < kFiles; ++i)
    tree_.WriteFile("many/file-with-a-rather-long-name-" + std::to_string(i) + ".dat");
  const ToolResult r = RunTool({"find", "*.dat", tree_.Path("many")});
  EXPECT_EQ(r.exitCode, 0);
  // Counts lines only: a newline lost or written twice where one buffer gives way to the next
  // would change the number.
  EXPECT_EQ(Lines(r.out).size(), static_cast<size_t>(kFiles));
}

}  // namespace
}  // namespace quillon::test
