// The built TrovixDemo run as a person would run it on this machine: its picture after a search, its one
// line when there is no display, its answer to a bad command line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "support/program_run.h"
#include "support/temp_tree.h"

namespace {

using quillon::test::ProgramRun;

// Runs the program through the shell with `environment` in front (as "env -u X ..."), arguments quoted.
ProgramRun RunDemo(const std::string& environment, const std::string& arguments) {
  // The macro's path is joined to the quotes at compile time, so it may contain blanks. The
  // arguments reach the shell as they are, so callers quote what needs it.
  return quillon::test::RunShellCommand(environment + " '" TROVIXDEMO "' " + arguments);
}

// env -u takes the variables away for this run only. QT_QPA_PLATFORM goes too, since a platform
// set on the machine could hide that no display is there.
constexpr const char* kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";

TEST(DemoProgram, ScreenshotAfterASearch) {
  const quillon::test::TempTree tree;
  tree.WriteFile("notes.txt", "abc");
  tree.MakeDir("docs");
  tree.WriteFile("docs/manual.txt", "hello\n");
  // A picture left by an earlier run would otherwise pass for this one's; having none to remove is
  // no error.
  std::remove(SCREENSHOT_FILE);
  const ProgramRun run =
      RunDemo(kNoDisplay, "--screenshot '" SCREENSHOT_FILE "' --mask '*.txt' --dir '" + tree.Root() + "'");
  ASSERT_EQ(run.exit_code, 0) << run.output;

  // A PNG of a window-sized picture, left in the build folder for a person to look at.
  std::ifstream png(SCREENSHOT_FILE, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // PNG keeps numbers with the high byte first: 00 00 02 18 is 2 * 256 + 24 = 536. Width stands at
  // 16, after the 8 signature bytes and the 8 of the chunk's length and type, and height at 20.
  const auto be32 = [&](size_t at) {
    return (uint32_t{static_cast<unsigned char>(bytes[at])} << 24) |
           (uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16) |
           (uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8) |
           static_cast<unsigned char>(bytes[at + 3]);
  };
  EXPECT_GE(be32(16), 536u);  // width
  EXPECT_GE(be32(20), 392u);  // height
}

// The size of a PNG picture, from its header.
std::pair<uint32_t, uint32_t> PictureSize(const std::string& file) {
  std::ifstream png(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
  // A missing or cut-off file gives 0 by 0, which fails the comparison instead of reading past the
  // end.
  if (bytes.size() < 24) return {0, 0};
  // The cast keeps a signed char from spreading its sign: 640 is 00 00 02 80, and 0x80 taken as
  // -128 would set all the higher bits.
  const auto be32 = [&](size_t at) {
    return (uint32_t{static_cast<unsigned char>(bytes[at])} << 24) |
           (uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16) |
           (uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8) |
           static_cast<unsigned char>(bytes[at + 3]);
  };
  return {be32(16), be32(20)};
}

TEST(DemoProgram, ScreenshotOfAGivenSizeNeverSmallerThanTheWindowsLeast) {
  const quillon::test::TempTree tree;
  const std::string picture = tree.Path("shot.png");
  struct Case {
    const char* size;
    std::pair<uint32_t, uint32_t> expected;
  } cases[] = {{"640x480", {640, 480}}, {"300x200", {470, 289}}};
  for (const Case& c : cases) {
    const ProgramRun run = RunDemo(kNoDisplay, "--screenshot '" + picture + "' --size " + c.size);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(PictureSize(picture), c.expected) << c.size;
  }
  // In turn: no height, no width, a zero, a negative number, a third part, and a width far too
  // large. Exit code 2 stands for a bad command line, 1 for a run that fails.
  for (const char* bad : {"640", "x480", "0x480", "640x-1", "640x480x2", "99999999x1"}) {
    const ProgramRun run = RunDemo(kNoDisplay, "--screenshot '" + picture + "' --size " + bad);
    EXPECT_EQ(run.exit_code, 2) << bad;
    EXPECT_NE(run.output.find("--size takes WIDTHxHEIGHT"), std::string::npos) << run.output;
  }
}

TEST(DemoProgram, SaysItsVersion) {
  const ProgramRun run = RunDemo(kNoDisplay, "--version");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output.rfind("TrovixDemo ", 0), 0u) << run.output;
  // The first line break is the last character, so there is exactly one line. Empty output would
  // pass as well, both sides being npos, but the check above rules it out.
  EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
}

TEST(DemoProgram, ScreenshotReportsAPictureItCannotWrite) {
  const ProgramRun run = RunDemo(kNoDisplay, "--screenshot /nonexistent-folder/x.png");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("cannot write the picture to /nonexistent-folder/x.png"), std::string::npos)
      << run.output;
}

TEST(DemoProgram, WithoutADisplayItSaysSoInOneLine) {
  const ProgramRun run = RunDemo(kNoDisplay, "");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
  // The commands name the programs where they are, not as if they were on the search path.
  EXPECT_NE(run.output.find(std::string("xvfb-run ") + TROVIXDEMO + ";"), std::string::npos) << run.output;
  // The program's own path up to its last slash, so /b/TrovixDemo gives /b/quillon. The full path
  // is expected only when that tool is there and can be run.
  const std::string tool = std::string(TROVIXDEMO).substr(0, std::string(TROVIXDEMO).rfind('/')) + "/quillon";
  if (::access(tool.c_str(), X_OK) == 0)
    EXPECT_NE(run.output.find(tool + " --help"), std::string::npos) << run.output;
  else
    EXPECT_NE(run.output.find("quillon --help"), std::string::npos) << run.output;
}

TEST(DemoProgram, ADisplayThatCannotBeOpenedIsOneLineToo) {
  // WAYLAND_DISPLAY is removed so that DISPLAY decides, with a number on which no server is
  // expected.
  const ProgramRun run = RunDemo("env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:54321", "");
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
  EXPECT_NE(run.output.find("cannot open the display ':54321'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("xvfb-run"), std::string::npos) << run.output;
}

TEST(DemoProgram, BadCommandLines) {
  // An unknown option, a missing value, a mask without a folder, and a search without a
  // screenshot. Code 2 rather than 1 shows that the arguments are judged before the missing
  // display is reported.
  for (const char* arguments :
       {"--bogus", "--screenshot", "--screenshot x.png --mask '*'", "--mask '*' --dir /"}) {
    const ProgramRun run = RunDemo(kNoDisplay, arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments << ": " << run.output;
    EXPECT_NE(run.output.find("usage: TrovixDemo"), std::string::npos) << arguments;
  }
  const ProgramRun help = RunDemo(kNoDisplay, "--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.output.find("--screenshot FILE"), std::string::npos);
}

}  // namespace
