// quillon crc as a user runs it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "run_tool.h"
#include "support/temp_tree.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

class CrcCommand : public ::testing::Test {
 protected:
  std::string File(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return (dir_ / name).string();
  }
  TempTree tree_;
  fs::path dir_ = tree_.Root();
};

TEST_F(CrcCommand, PrintsOneLinePerInputInTheOrderGiven) {
  const std::string abc = File("abc.txt", "abc");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"crc", "--text", "abc"}, "cadbbe3d  \"abc\"\n"},
      {{"crc", "--init", "0", "--text", "abc"}, "ca6598d0  \"abc\"\n"},
      {{"crc", "--text", "123456789", "--init=0x0"}, "2dfd2d88  \"123456789\"\n"},
      {{"crc", abc, "--text", "abc", abc},
       "cadbbe3d  " + abc + "\ncadbbe3d  \"abc\"\ncadbbe3d  " + abc + "\n"},
      {{"crc", "--decimal", "--init", "0", abc}, "3395655888  " + abc + "\n"},
      {{"crc", "--init", "4294967295", "--text", ""}, "ffffffff  \"\"\n"},
      {{"crc", "--init", "0xDEADbeef", "--text", ""}, "deadbeef  \"\"\n"},
  };
  for (const auto& c : cases) {
    const ToolResult r = RunTool(c.args);
    EXPECT_EQ(r.exitCode, 0) << c.args[1] << "\n" << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(CrcCommand, AnUnreadableFileIsReportedAndTheRestStillComputed) {
  const std::string abc = File("abc.txt", "abc");
  const std::string missing = (dir_ / "missing").string();
  const ToolResult r = RunTool({"crc", missing, abc, dir_.string(), ""});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "cadbbe3d  " + abc + "\n");
  EXPECT_EQ(r.err, "quillon crc: cannot read '" + missing + "': no such file or directory\n" +
                       "quillon crc: cannot read '" + dir_.string() + "': is a directory\n" +
                       "quillon crc: cannot read '': no such file or directory\n");
}

TEST_F(CrcCommand, DoubleDashEndsTheOptions) {
  const std::string file = File("--text", "abc");
  fs::current_path(dir_);
  const ToolResult r = RunTool({"crc", "--", "--text"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "cadbbe3d  --text\n");
}

TEST_F(CrcCommand, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"crc"},
      {"crc", "--init", "0"},
      {"crc", "--init"},
      {"crc", "--text"},
      {"crc", "--init", "4294967296", "--text", "a"},
      {"crc", "--init", "0x100000000", "--text", "a"},
      {"crc", "--init", "-1", "--text", "a"},
      {"crc", "--init", "12a", "--text", "a"},
      {"crc", "--init", "0x", "--text", "a"},
      {"crc", "--init=", "--text", "a"},
      {"crc", "--bogus", "a"},
  };
  for (const auto& args : cases) {
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(r.out, "") << ::testing::PrintToString(args);
    EXPECT_EQ(r.err.rfind("quillon crc: ", 0), 0u) << ::testing::PrintToString(args);
  }
  const ToolResult help = RunTool({"crc", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: quillon crc"), std::string::npos);
}

}  // namespace
}  // namespace quillon::test
