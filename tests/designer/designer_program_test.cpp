// The built quillon-designer run off screen as a script or a README build runs it: its picture,
// its messages on standard error, its answer to a bad command line.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "support/program_run.h"
#include "support/temp_tree.h"

namespace {

using quillon::test::ProgramRun;

// The display variables are removed, so the program has to manage without a screen by itself. The
// arguments go through the shell as they are, so a caller must quote its paths.
ProgramRun RunDesigner(const std::string& arguments) {
  return quillon::test::RunShellCommand(
      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" DESIGNER_PROGRAM "' " + arguments);
}

TEST(DesignerProgram, ScreenshotWritesAPictureOfTheWindow) {
  const quillon::test::TempTree tree;
  const std::string picture = tree.Path("designer.png");
  const ProgramRun run = RunDesigner("--screenshot '" + picture + "'");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // Messages of the program start with its name, so a clean run must not contain that prefix.
  EXPECT_EQ(run.output.find("quillon-designer:"), std::string::npos) << run.output;
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(picture), "PNG"));
  EXPECT_GE(image.width(), 640);
  EXPECT_GE(image.height(), 480);
}

TEST(DesignerProgram, APackageThatFailsIsOneLineOnStandardErrorAndTheRunGoesOn) {
  const quillon::test::TempTree tree;
  // A text under the name of a library, so that loading it must fail. The good package after it
  // and the picture show that the run goes on.
  const std::string broken = tree.WriteFile("libBroken.so", "no module");
  const std::string picture = tree.Path("designer.png");
  const ProgramRun run =
      RunDesigner("--screenshot '" + picture + "' --package '" + broken + "' --package '" TROVIX5_FILE "'");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const std::string line = "quillon-designer: Can't load package " + broken + ". ";
  // Asserted because the search for the line's end on the next line starts from the position found
  // here.
  ASSERT_NE(run.output.find(line), std::string::npos) << run.output;
  EXPECT_NE(run.output.find('\n', run.output.find(line)), std::string::npos);
  QImage image;
  EXPECT_TRUE(image.load(QString::fromStdString(picture), "PNG"));
}

TEST(DesignerProgram, ABadCommandLineIsAUsageError) {
  // An unknown option, and two options without the value they need.
  for (const char* arguments : {"--bogus", "--screenshot", "--package"}) {
    const ProgramRun run = RunDesigner(arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments;
    EXPECT_NE(run.output.find("(try 'quillon-designer --help')"), std::string::npos) << run.output;
  }
  // This command line is well formed and fails only when the picture is written, so the exit code
  // is 1 and not the 2 of a usage error.
  const ProgramRun unwritable = RunDesigner("--screenshot /nonexistent-folder/x.png");
  EXPECT_EQ(unwritable.exit_code, 1);
  EXPECT_NE(unwritable.output.find("quillon-designer: cannot write the picture to /nonexistent-folder/x.png"),
            std::string::npos)
      << unwritable.output;
}

}  // namespace
