// quillon props as a user runs it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/temp_tree.h"

namespace quillon::test {
namespace {

// Runs the props command on files made in a temporary tree and checks its exit code, its error
// text and the ten lines it prints for a match. SetUp fixes the locale and time zone in this
// process's environment, which the started tool inherits, so the expected dates do not depend on
// the machine. Lines splits the output so that a test can name a result by its position; the exit
// code is asserted before that, since a failed run may leave nothing to index.
class PropsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tool inherits these: dates in the C locale's form, in UTC.
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC0", 1);
  }
  // The newline at the end of the text adds no empty last line, so ten printed lines give ten
  // entries.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  TempTree tree_;
};

TEST_F(PropsCommand, PrintsEveryResultInPublishedOrder) {
  // The mode 0444 and the leading dot are what the R and the H in the expected attributes come
  // from.
  const std::string path = tree_.WriteFile(".Secret.cfg", "0123456789", 0444);
  // The access time comes first, then the write time: 1,700,000,000 seconds is 11/14/23 22:13:20
  // in UTC, and 1,720,000,000 is 07/03/24 09:46:40.
  tree_.SetTimes(".Secret.cfg", 1'720'000'000, 0, 1'700'000'000, 0);
  const ToolResult r = RunTool({"props", path});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 10u) << r.out;
  EXPECT_EQ(lines[0], "Attribute: RH--A--");
  EXPECT_EQ(lines[1], "FileName: .Secret.cfg");
  EXPECT_EQ(lines[2], "FileShortName: ");
  // The extension runs from the first dot and is cut to three characters after it, so it is not
  // ".cfg".
  EXPECT_EQ(lines[3], "FileExt: .Sec");
  EXPECT_EQ(lines[4], "FilePath: " + tree_.Root() + "/");
  EXPECT_EQ(lines[5], "FileSize: 10");
  EXPECT_EQ(lines[6], "TrueSize: 10");
  EXPECT_EQ(lines[7], "FileLastWrite: 11/14/23 22:13:20");
  // The test sets no creation time, so only the label can be checked.
  EXPECT_EQ(lines[8].rfind("FileCreation: ", 0), 0u);
  EXPECT_EQ(lines[9], "FileLastAccess: 07/03/24 09:46:40");
}

TEST_F(PropsCommand, OnATerminalNamesHoldNoControlCharacter) {
  // A pattern's first match may be anyone's file.
  tree_.MakeDir("shared\x1b[2J");
  tree_.WriteFile("shared\x1b[2J/evil\x1b]0;x\x07.txt", "");
  const ToolResult r = RunToolWith({"props", tree_.Path("shared\x1b[2J/*.txt")}, {.stdout_terminal = true});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find_first_of("\x1b\x07"), std::string::npos) << r.out;
  // The name is quoted as a shell would read it: plain stretches in '...', and each control
  // character as an escape in $'...'.
  EXPECT_NE(r.out.find("FileName: 'evil'$'\\033'']0;x'$'\\a''.txt'\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FilePath: '" + tree_.Root() + "/shared'$'\\033''[2J/'\n"), std::string::npos)
      << r.out;
}

TEST_F(PropsCommand, DescribesADirectoryAndAPatternsFirstMatch) {
  tree_.MakeDir("sub");
  tree_.WriteFile("sub/only.txt", "abc");
  const ToolResult dir = RunTool({"props", tree_.Path("sub")});
  ASSERT_EQ(dir.exitCode, 0) << dir.err;
  EXPECT_EQ(Lines(dir.out)[0], "Attribute: ---D---");
  EXPECT_EQ(Lines(dir.out)[5], "FileSize: 0");
  // The pattern is in capitals and the file's name is not: matching ignores case.
  const ToolResult pattern = RunTool({"props", tree_.Path("sub/*.TXT")});
  ASSERT_EQ(pattern.exitCode, 0) << pattern.err;
  EXPECT_EQ(Lines(pattern.out)[1], "FileName: only.txt");
  EXPECT_EQ(Lines(pattern.out)[4], "FilePath: " + tree_.Path("sub") + "/");
}

TEST_F(PropsCommand, AFolderWithATrailingSlashAndTheRootAreDescribed) {
  tree_.MakeDir("sub");
  const ToolResult slash = RunTool({"props", tree_.Path("sub") + "//"});
  ASSERT_EQ(slash.exitCode, 0) << slash.err;
  EXPECT_EQ(slash.out, RunTool({"props", tree_.Path("sub")}).out);
  EXPECT_EQ(Lines(slash.out)[1], "FileName: sub");

  const ToolResult root = RunTool({"props", "/"});
  ASSERT_EQ(root.exitCode, 0) << root.err;
  const auto lines = Lines(root.out);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "Attribute: ---D---");
  EXPECT_EQ(lines[1], "FileName: /");
  // The root has no folder above it, so its path is empty while its name is "/".
  EXPECT_EQ(lines[4], "FilePath: ");
}

TEST_F(PropsCommand, TheTrueSizeStandsBesideThe32BitOne) {
  // 3 GiB is 3221225472 bytes; read as a signed 32-bit number that is 3221225472 - 4294967296 =
  // -1073741824. The file is sparse, so it needs hardly any disk space.
  const std::string big = tree_.SparseFile("big.bin", int64_t{3} << 30);
  const ToolResult r = RunTool({"props", big});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Lines(r.out)[5], "FileSize: -1073741824");
  EXPECT_EQ(Lines(r.out)[6], "TrueSize: 3221225472");
}

TEST_F(PropsCommand, NothingFoundIsAnError) {
  for (const std::string& path : {tree_.Path("missing"), tree_.Path("missing/"), tree_.Path("*.none")}) {
    const ToolResult r = RunTool({"props", path});
    EXPECT_EQ(r.exitCode, 1) << path;
    EXPECT_EQ(r.out, "") << path;
    // The message repeats the path as it was given, with its trailing slash or pattern.
    EXPECT_EQ(r.err, "quillon props: cannot find '" + path + "'\n");
  }
}

TEST_F(PropsCommand, UsageErrorsExitWithTwo) {
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"props"}, {"props", "a", "b"}, {"props", "-x"}}) {
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(r.err.rfind("quillon props: ", 0), 0u) << r.err;
  }
  EXPECT_EQ(RunTool({"props", "--help"}).exitCode, 0);
}

}  // namespace
}  // namespace quillon::test
