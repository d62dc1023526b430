// The Win32 file input and the running program's path: bytes as they are, positioned reads that
// leave the sequential position alone, devices and folders refused as regular files, and the
// system's error codes.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "quillon/platform/executable.h"
#include "quillon/platform/file_input.h"
#include "support/system_error_codes.h"
#include "support/temp_tree.h"

namespace quillon::platform {
namespace {

TEST(Win32FileInput, ReadsBytesAndPositionedReadsLeaveTheSequentialPositionAlone) {
  test::TempTree tree;
  const std::string bytes(
      "a\r\nb\x1A"
      "c\r\n",
      8);
  const std::string path = tree.WriteFile("f.bin", bytes);
  IFileInput& input = SystemFileInput();
  const int handle = input.Open(path);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(input.RegularFileSize(handle), 8);
  char buffer[16] = {};
  ASSERT_EQ(input.Read(handle, buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "a\r\n");
  ASSERT_EQ(input.ReadAt(handle, buffer, 4, 4), 4);  // from the middle to the end
  EXPECT_EQ(std::string(buffer, 4), std::string("\x1A"
                                                "c\r\n",
                                                4));
  EXPECT_EQ(input.ReadAt(handle, buffer, 4, 100), 0);  // past the end
  ASSERT_EQ(input.Read(handle, buffer, 16), 5);        // on where the first read ended
  EXPECT_EQ(std::string(buffer, 5), std::string("b\x1A"
                                                "c\r\n",
                                                5));
  EXPECT_EQ(input.Read(handle, buffer, 16), 0);
  EXPECT_EQ(input.Close(handle), 0);
  EXPECT_EQ(input.Close(handle), -1);  // closed already
}

TEST(Win32FileInput, RefusesWhatIsNoRegularFileAndReportsTheSystemsCodes) {
  test::TempTree tree;
  IFileInput& input = SystemFileInput();
  EXPECT_EQ(input.OpenRegular("NUL"), IFileInput::kNotRegularFile);
  EXPECT_EQ(input.Open(tree.Path("missing")), -1);
  EXPECT_EQ(errno, test::kMissingFileError);
  EXPECT_EQ(input.Open(tree.Root()), -1);  // a folder cannot be opened as a file
  EXPECT_EQ(errno, test::kFolderReadError);
  EXPECT_EQ(input.Open(tree.WriteFile("plain") + "\\below"), -1);
  EXPECT_EQ(errno, test::kNotAFolderError);
  const int handle = input.OpenRegular(tree.WriteFile("regular", "x"));
  ASSERT_GE(handle, 0);
  EXPECT_EQ(input.Close(handle), 0);
}

TEST(Win32Executable, IsTheRunningProgramsOwnFile) {
  const std::string path = ExecutablePath();
  ASSERT_GT(path.size(), 4u);
  EXPECT_EQ(path.substr(path.size() - 4), ".exe");
  EXPECT_EQ(path.find('/'), std::string::npos) << path;
  EXPECT_NE(test::TempTree::ReadPath(path), "<missing>");
}

}  // namespace
}  // namespace quillon::platform
