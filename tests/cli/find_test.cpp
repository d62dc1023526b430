// quillon find, run as a user would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/temp_tree.h"
#include "support/time_zone.h"

namespace quillon::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at; (at = line.find(separator, start)) != std::string::npos; start = at + 1)
    fields.push_back(line.substr(start, at - start));
  fields.push_back(line.substr(start));
  return fields;
}

class FindCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("LC_ALL", "C", 1);
    tree.WriteFile("a.txt", "12345");
    tree.WriteFile("b.log");
    tree.WriteFile(".h.txt");
    tree.MakeDir("sub");
    tree.WriteFile("sub/c.TXT", "", 0444);
    tree.MakeDir(".hid");
    tree.WriteFile(".hid/d.txt");
    tree.Fifo("pipe.txt");
  }
  std::vector<std::string> Sorted(const std::string& out) {
    std::vector<std::string> lines = Lines(out);
    for (std::string& l : lines)
      if (l.rfind(tree.Root() + "/", 0) == 0) l = l.substr(tree.Root().size() + 1);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  TempTree tree;
};

TEST_F(FindCommand, PrintsOnePathALineAndTheSwitchesAdmitMore) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> expected;
  };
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
    args.push_back(tree.Root());
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Sorted(r.out), c.expected) << c.options.size();
  }
  const ToolResult dirs = RunTool({"find", "--directories", "s*", tree.Root()});
  EXPECT_EQ(Sorted(dirs.out), (std::vector<std::string>{"sub"}));
}

TEST_F(FindCommand, LongPrintsEachRecordWithTabSeparatedFields) {
  ScopedTimeZone zone("UTC0");
  tree.SetTimes("a.txt", 1'720'000'000, 0, 946'684'800, 0);  // written at midnight, 1 January 2000
  const ToolResult r = RunTool({"find", "--long", "a.txt", tree.Root() + "/"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 1u);
  const std::vector<std::string> f = Split(lines[0], '\t');
  ASSERT_EQ(f.size(), 8u) << lines[0];
  EXPECT_EQ(f[0], "a.txt");
  EXPECT_EQ(f[1], tree.Root() + "/a.txt");
  EXPECT_EQ(f[2], "");
  EXPECT_EQ(f[3], "5");
  EXPECT_FALSE(f[4].empty());
  EXPECT_EQ(f[5], "01/01/00");           // midnight: the date alone
  EXPECT_EQ(f[6], "07/03/24 09:46:40");  // the access time
  EXPECT_EQ(f[7], "-----A--");

  const ToolResult ro = RunTool({"find", "--long", "c.txt", tree.Root()});
  ASSERT_EQ(Lines(ro.out).size(), 1u);
  EXPECT_EQ(Split(Lines(ro.out)[0], '\t')[7], "R----A--");
  const ToolResult dir = RunTool({"find", "--long", "--directories", "sub", tree.Root()});
  ASSERT_EQ(Lines(dir.out).size(), 1u);
  EXPECT_EQ(Split(Lines(dir.out)[0], '\t')[7], "----D---");
}

TEST_F(FindCommand, FindingNothingPrintsNothingAndSucceeds) {
  for (const std::string& dir : {tree.Root(), tree.Path("missing"), std::string()}) {
    const ToolResult r = RunTool({"find", "*.nothing", dir});
    EXPECT_EQ(r.exitCode, 0) << dir << r.err;
    EXPECT_EQ(r.out, "") << dir;
    EXPECT_EQ(r.err, "") << dir;
  }
  const ToolResult here = RunTool({"find", "no-such-name.quillon-test"});  // the current folder
  EXPECT_EQ(here.exitCode, 0);
  EXPECT_EQ(here.out, "");
}

TEST_F(FindCommand, AWrongArgumentPrintsOneLineAndExitsWith2) {
  const std::vector<std::vector<std::string>> cases = {
      {"find"}, {"find", "--bogus", "*"}, {"find", "*", "a", "b"}, {"find", "-x", "*"}};
  for (const auto& args : cases) {
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.exitCode, 2) << args.size();
    EXPECT_EQ(r.out, "");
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
  tree.WriteFile("-dash.txt");
  const ToolResult r = RunTool({"find", "--", "-dash.txt", tree.Root()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Sorted(r.out), (std::vector<std::string>{"-dash.txt"}));
}

TEST_F(FindCommand, WritesLargeOutputsWhole) {
  tree.MakeDir("many");
  constexpr int kFiles = 8000;  // about 700 KB: beyond one output buffer
  for (int i = 0; i < kFiles; ++i)
    tree.WriteFile("many/file-with-a-rather-long-name-" + std::to_string(i) + ".dat");
  const ToolResult r = RunTool({"find", "*.dat", tree.Path("many")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Lines(r.out).size(), static_cast<size_t>(kFiles));
}

}  // namespace
}  // namespace quillon::test
