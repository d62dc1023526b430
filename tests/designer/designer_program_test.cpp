// The built quillon-designer run off screen as a script or a README build runs it: its picture,
// its messages on standard error, its answer to a bad command line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QImage>
#include <array>
#include <cstdio>
#include <string>

#include "support/temp_tree.h"

namespace {

struct ProgramRun {
  int exit_code = -1;
  std::string output;  // standard output and standard error
};

ProgramRun RunDesigner(const std::string& arguments) {
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" DESIGNER_PROGRAM "' " + arguments + " 2>&1";
  ProgramRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(DesignerProgram, ScreenshotWritesAPictureOfTheWindow) {
  const quillon::test::TempTree tree;
  const std::string picture = tree.Path("designer.png");
  const ProgramRun run = RunDesigner("--screenshot '" + picture + "'");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output.find("quillon-designer:"), std::string::npos) << run.output;
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(picture), "PNG"));
  EXPECT_GE(image.width(), 640);
  EXPECT_GE(image.height(), 480);
}

TEST(DesignerProgram, APackageThatFailsIsOneLineOnStandardErrorAndTheRunGoesOn) {
  const quillon::test::TempTree tree;
  const std::string broken = tree.WriteFile("libBroken.so", "no module");
  const std::string picture = tree.Path("designer.png");
  const ProgramRun run =
      RunDesigner("--screenshot '" + picture + "' --package '" + broken + "' --package '" TROVIX5_FILE "'");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const std::string line = "quillon-designer: Can't load package " + broken + ". ";
  ASSERT_NE(run.output.find(line), std::string::npos) << run.output;
  EXPECT_NE(run.output.find('\n', run.output.find(line)), std::string::npos);
  QImage image;
  EXPECT_TRUE(image.load(QString::fromStdString(picture), "PNG"));
}

TEST(DesignerProgram, ABadCommandLineIsAUsageError) {
  for (const char* arguments : {"--bogus", "--screenshot", "--package"}) {
    const ProgramRun run = RunDesigner(arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments;
    EXPECT_NE(run.output.find("(try 'quillon-designer --help')"), std::string::npos) << run.output;
  }
  const ProgramRun unwritable = RunDesigner("--screenshot /nonexistent-folder/x.png");
  EXPECT_EQ(unwritable.exit_code, 1);
  EXPECT_NE(unwritable.output.find("quillon-designer: cannot write the picture to /nonexistent-folder/x.png"),
            std::string::npos)
      << unwritable.output;
}

}  // namespace
