// quillon crc as a user runs it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/temp_tree.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

class CrcCommand : public ::testing::Test {
 protected:
  // Returns the full path, which is both the argument for the tool and the name expected in its
  // output.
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
  // By default the sum starts from all ones and is not inverted at the end, so --standard gives
  // the complement: cadbbe3d becomes 352441c2 for "abc". An empty text leaves the start value
  // unchanged, which shows how --init was read, in decimal or in hexadecimal of either case.
  const Case cases[] = {
      {{"crc", "--text", "abc"}, "cadbbe3d  \"abc\"\n"},
      {{"crc", "--init", "0", "--text", "abc"}, "ca6598d0  \"abc\"\n"},
      {{"crc", "--text", "123456789", "--init=0x0"}, "2dfd2d88  \"123456789\"\n"},
      {{"crc", abc, "--text", "abc", abc},
       "cadbbe3d  " + abc + "\ncadbbe3d  \"abc\"\ncadbbe3d  " + abc + "\n"},
      {{"crc", "--decimal", "--init", "0", abc}, "3395655888  " + abc + "\n"},
      {{"crc", "--init", "4294967295", "--text", ""}, "ffffffff  \"\"\n"},
      {{"crc", "--init", "0xDEADbeef", "--text", ""}, "deadbeef  \"\"\n"},
      // What cksum -a crc32b, zlib and zip give.
      {{"crc", "--standard", "--text", "abc", abc}, "352441c2  \"abc\"\n352441c2  " + abc + "\n"},
      {{"crc", "--standard", "--decimal", "--text", "123456789"}, "3421780262  \"123456789\"\n"},
      // A text is quoted as C quotes it, whatever it holds.
      {{"crc", "--text", "say \"hi\"", "--text", "two\nlines"},
       "558fee9e  \"say \\\"hi\\\"\"\n" + std::string("476a85e0  \"two\\nlines\"\n")},
  };
  for (const auto& c : cases) {
    const ToolResult r = RunTool(c.args);
    // args[1] exists because each row here has at least one word after "crc".
    EXPECT_EQ(r.exitCode, 0) << c.args[1] << "\n" << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(CrcCommand, AnUnreadableFileIsReportedAndTheRestStillComputed) {
  const std::string abc = File("abc.txt", "abc");
  const std::string missing = (dir_ / "missing").string();
  // A missing file, a folder and an empty name surround the one readable file. Each failure gets
  // its own message in the order given, and the exit code is 1 although a sum was printed.
  const ToolResult r = RunTool({"crc", missing, abc, dir_.string(), ""});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "cadbbe3d  " + abc + "\n");
  EXPECT_EQ(r.err, "quillon crc: cannot read '" + missing + "': no such file or directory\n" +
                       "quillon crc: cannot read '" + dir_.string() + "': is a directory\n" +
                       "quillon crc: cannot read '': no such file or directory\n");
}

TEST_F(CrcCommand, NoFileOrADashReadsStandardInput) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // The last row shows that options alone do not count as an input: standard input is still read
  // and named "-".
  const Case cases[] = {
      {{"crc"}, "cadbbe3d  -\n"},
      {{"crc", "--standard", "-"}, "352441c2  -\n"},
      {{"crc", "--init", "0"}, "ca6598d0  -\n"},
  };
  for (const auto& c : cases) {
    const ToolResult r = RunToolWithInput(c.args, "abc");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  // Process substitution hands the tool a pipe by a name of its own.
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash for process substitution";
  // The second argument replaces the tool by bash, which turns <(...) into a path under /dev/fd.
  // Its number can vary, so only the beginning of the line is compared.
  const ToolResult r =
      RunTool({"-c", std::string(QUILLON_CLI) + " crc --standard <(printf abc)"}, "/bin/bash");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("352441c2  /dev/fd/")) << r.out;
}

// Many inputs are hashed side by side; the lines still come in the order given, each read
// of standard input after the one before it.
TEST_F(CrcCommand, ManyFilesKeepTheOrderGiven) {
  const uint32_t k_start = 0xFFFFFFFFu;
  // A bit-by-bit CRC-32 with the reflected polynomial, simple enough to check the tool's results
  // against. Like the tool's default it starts from all ones and leaves out the final inversion.
  auto reference = [](const std::string& bytes) {
    uint32_t crc = k_start;
    for (unsigned char b : bytes) {
      crc ^= b;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
  };
  auto hex = [](uint32_t value) {
    // Eight hexadecimal digits and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return std::string(text);
  };
  std::vector<std::string> args = {"crc"};
  std::string out, err;
  for (int i = 0; i < 40; ++i) {
    // True for 5, 18 and 31, so failures fall between good files and their messages have an order
    // to keep.
    if (i % 13 == 5) {  // missing files, reported in their place
      const std::string missing = (dir_ / ("missing-" + std::to_string(i))).string();
      args.push_back(missing);
      err += "quillon crc: cannot read '" + missing + "': no such file or directory\n";
      continue;
    }
    // Standard input can be read only once: the "-" at 7 takes all the text, and the one at 30
    // finds the end at once, so its sum is the start value, ffffffff.
    if (i == 7 || i == 30) {
      args.push_back("-");
      out += hex(reference(i == 7 ? "from standard input" : "")) + "  -\n";
      continue;
    }
    // Sizes differ a lot, so that later files are often done first.
    const std::string content(static_cast<size_t>((40 - i) * (40 - i) * 97), static_cast<char>('a' + i % 26));
    // The first file has 40 * 40 * 97 = 155200 bytes and the last has 97.
    args.push_back(File("f" + std::to_string(i), content));
    out += hex(reference(content)) + "  " + args.back() + "\n";
  }
  // The same lines in the same order however many threads hash them.
  for (const char* threads : {"", "--threads=1", "--threads=3"}) {
    SCOPED_TRACE(threads);
    std::vector<std::string> run = args;
    // The option goes in behind "crc", on a copy, so the next round starts from the plain
    // arguments again. The empty string leaves the number of threads to the tool.
    if (*threads != '\0') run.insert(run.begin() + 1, threads);
    const ToolResult r = RunToolWithInput(run, "from standard input");
    // The missing files alone make this 1.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, err);
  }
}

TEST_F(CrcCommand, NamesWithANewlineOrABackslashAreEscapedAsSha256sumDoes) {
  const std::string odd = File("new\nline\\back", "abc");
  const std::string plain = File("plain", "abc");
  const ToolResult r = RunTool({"crc", odd, plain});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The backslash in front of the sum marks a line whose name is escaped: the newline becomes \n
  // and the backslash is doubled. The plain name's line has no mark.
  EXPECT_EQ(r.out, "\\cadbbe3d  " + dir_.string() + "/new\\nline\\\\back\ncadbbe3d  " + plain + "\n");
}

TEST_F(CrcCommand, DoubleDashEndsTheOptions) {
  const std::string file = File("--text", "abc");
  // The file has to be named without its folder, since a full path would begin with a slash and
  // not look like an option.
  fs::current_path(dir_);
  const ToolResult r = RunTool({"crc", "--", "--text"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "cadbbe3d  --text\n");
}

TEST_F(CrcCommand, UsageErrorsExitWithTwo) {
  // 4294967296 and 0x100000000 are both one more than 32 bits can hold. The other start values
  // have a sign, a stray letter or no digits at all, and the first two rows end before the
  // option's value.
  const std::vector<std::vector<std::string>> cases = {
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
