// What every command of the tool shares: its --help, written from the same table it parses
// by, one style of usage error, and a checked standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/temp_tree.h"

namespace quillon::test {
namespace {

// Every command and subcommand, as typed.
const std::vector<std::vector<std::string>> kCommands = {
    {"find"},
    {"crc"},
    {"props"},
    {"copy"},
    {"move"},
    {"delete"},
    {"rename"},
    {"autorun"},
    {"autorun", "status"},
    {"autorun", "enable"},
    {"autorun", "disable"},
};

// Joins the words as they are typed: {"autorun", "status"} gives "autorun status", with no space
// in front.
std::string Name(const std::vector<std::string>& command) {
  std::string name;
  for (const std::string& word : command) name += (name.empty() ? "" : " ") + word;
  return name;
}

// The command is taken by value, so appending to it leaves the shared table as it is.
std::vector<std::string> With(std::vector<std::string> command, const std::vector<std::string>& more) {
  command.insert(command.end(), more.begin(), more.end());
  return command;
}

TEST(EveryCommand, HelpGoesToStandardOutputAndAFullDiskIsReported) {
  for (const auto& command : kCommands) {
    SCOPED_TRACE(Name(command));
    const ToolResult help = RunTool(With(command, {"--help"}));
    EXPECT_EQ(help.exitCode, 0);
    // The space after the name makes sure that the name ends there and is not merely the beginning
    // of a longer word.
    EXPECT_EQ(help.out.rfind("usage: quillon " + Name(command) + " ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(RunTool(With(command, {"-h"})).out, help.out);

    // On Linux each write to /dev/full fails with "no space left", so the tool has to notice the
    // failure of its output and not report success.
    const ToolResult full = RunToolInto(With(command, {"--help"}), "/dev/full");
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "quillon " + Name(command) + ": cannot write the output: no space left on device\n");
  }
  // Without a command the message begins with the tool's name alone.
  for (const std::string option : {"--help", "--version"}) {
    const ToolResult full = RunToolInto({option}, "/dev/full");
    EXPECT_EQ(full.exitCode, 1) << option;
    EXPECT_EQ(full.err, "quillon: cannot write the output: no space left on device\n");
  }
}

TEST(EveryCommand, AUsageErrorIsOneLineWithTheHintToHelp) {
  for (const auto& command : kCommands) {
    // One unknown long option and one unknown short one, since the two forms are written
    // differently.
    for (const std::string wrong : {"--bogus", "-Q"}) {
      const ToolResult r = RunTool(With(command, {wrong, "x"}));
      SCOPED_TRACE(Name(command) + " " + wrong);
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_EQ(r.out, "");
      // Counting newlines proves that the error is a single line and that the usage text is not
      // printed with it.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.err.rfind("quillon " + Name(command) + ": ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find("'quillon " + Name(command) + " --help'"), std::string::npos) << r.err;
    }
  }
  // No command, an unknown one, a group without its subcommand, and a group with an unknown one.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"bogus"}, {"autorun"}, {"autorun", "x"}}) {
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("--help'"), std::string::npos) << r.err;
  }
}

// The commands whose work runs on a pool take a count of threads, and only a count.
TEST(EveryCommand, TheCommandsThatWorkOnThreadsTakeACountOfThem) {
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"find"}, {"crc"}, {"copy"}, {"move"}, {"delete"}, {"trash", "empty"}}) {
    SCOPED_TRACE(Name(command));
    // 4097 is one above the limit; the others are negative, not a number, a number with a letter
    // behind it, and empty.
    for (const std::string wrong : {"-1", "x", "2x", "", "4097"}) {
      std::vector<std::string> args = With(command, {"--threads", wrong});
      // The one-word commands get two operands, so that the thread count is the only thing wrong
      // with the call.
      if (command.size() == 1) args.insert(args.end(), {"a", "b"});
      const ToolResult r = RunTool(args);
      EXPECT_EQ(r.exitCode, 2) << wrong;
      EXPECT_EQ(r.err.rfind("quillon " + Name(command) +
                                ": --threads needs a number of threads from 0 to 4096, not '" + wrong + "'",
                            0),
                0u)
          << r.err;
    }
  }
  EXPECT_EQ(RunTool({"rename", "--threads", "2", "a", "b"}).exitCode, 2);  // one folder: no threads
}

// The drift check: each option that a --help names is one the command takes, with a
// value where the help shows one.
TEST(EveryCommand, EveryOptionItsHelpNamesIsAccepted) {
  // The groups are the short letter, the long name and the value's placeholder in capitals. A line
  // "  -t, --threads N" would give t, threads and N; without a short form or a value, that group
  // stays unmatched.
  const std::regex entry(R"(^  (?:-(.), )?\s*--([a-z0-9-]+)(?: ([A-Z]+))?)");
  int checked = 0;
  for (const auto& command : kCommands) {
    if (command.size() == 1 && (command[0] == "autorun" || command[0] == "trash"))
      continue;  // subcommands only
    const std::string help = RunTool(With(command, {"--help"})).out;
    // Reading starts at the options heading, so usage lines are not taken for options. A help
    // without that heading makes substr throw, which fails the test.
    std::istringstream lines(help.substr(help.find("\noptions:\n")));
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      // --help is left out because it is added to each call below.
      if (!std::regex_search(line, m, entry) || m[2] == "help") continue;
      ++options;
      std::vector<std::string> args = With(command, {"--" + m[2].str()});
      if (m[3].matched) args.push_back("1");
      // With --help at the end the command parses the option before it and then prints its help
      // instead of doing its work, so exit code 0 means that the option was accepted.
      args.push_back("--help");
      const ToolResult r = RunTool(args);
      EXPECT_EQ(r.exitCode, 0) << line << "\n" << r.err;
      if (m[1].matched) {
        // The slot right after the command's words holds the long option; the short form takes its
        // place and the rest of the call stays the same.
        args[command.size()] = "-" + m[1].str();
        EXPECT_EQ(RunTool(args).exitCode, 0) << line;
      }
    }
    checked += options;
  }
  // If the layout of the help changed and the pattern matched nothing, the loops would pass
  // without checking anything; this count catches that.
  EXPECT_GT(checked, 10);
}

TEST(EveryCommand, TheToolHasAVersionAndAHelpThatNamesEveryCommand) {
  const ToolResult version = RunTool({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // regex_match compares the whole output, so extra text before or after the version fails.
  EXPECT_TRUE(std::regex_match(version.out, std::regex("quillon [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
  const ToolResult help = RunTool({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // The general help is searched for the first word only, so the subcommands of autorun are
  // covered by their group's line.
  for (const auto& command : kCommands)
    EXPECT_NE(help.out.find("\n  " + command[0] + " "), std::string::npos);
}

TEST(EveryCommand, AFullDiskIsReportedWhateverTheCommandPrints) {
  TempTree tree;
  const std::string file = tree.WriteFile("a.txt", "abc");
  // The inputs exist and can be read, so exit code 1 can come only from the output that could not
  // be written.
  const std::vector<std::vector<std::string>> cases = {
      {"crc", "--text", "abc"},
      {"crc", file},
      {"props", file},
      {"find", "*", tree.Root()},
      {"find", "--long", "*", tree.Root()},
  };
  for (const auto& args : cases) {
    const ToolResult r = RunToolInto(args, "/dev/full");
    EXPECT_EQ(r.exitCode, 1) << args[0];
    EXPECT_EQ(r.err, "quillon " + args[0] + ": cannot write the output: no space left on device\n");
  }
}

}  // namespace
}  // namespace quillon::test
