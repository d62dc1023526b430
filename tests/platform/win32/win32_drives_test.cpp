// The Win32 drives service, on the drive that holds the temporary folder (which every
// machine the tests run on has) and on a letter that names no drive.
#include <gtest/gtest.h>

#include <cctype>

#include "quillon/platform/drives.h"
#include "quillon/platform/shell_file_info.h"
#include "support/temp_tree.h"

namespace quillon::platform {
namespace {

TEST(Win32Drives, TheTemporaryFoldersDriveIsListedWithItsKindAndNames) {
  const test::TempTree tree;
  // The upper-case letter gives the bit index used below: 'C' - 'A' is 2, so drive C is the bit
  // 0x4. The cast comes first because toupper is undefined for a negative char.
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(tree.Root()[0])));
  Drives& drives = CurrentDrives();
  ASSERT_NE(drives.GetLogicalDrives() & (1u << (letter - 'A')), 0u);
  const std::string root = drives.RootPath(letter);
  EXPECT_EQ(root, std::string(1, letter) + ":\\");
  const uint32_t type = drives.GetDriveType(root);
  EXPECT_TRUE(type == DRIVE_FIXED || type == DRIVE_REMOVABLE || type == DRIVE_REMOTE || type == DRIVE_RAMDISK)
      << type;
  // The filter is a set of drive types with one bit for each: DRIVE_FIXED is 3, which gives 0x08.
  // The highest type accepted above, DRIVE_RAMDISK, is 6, so the bit still fits in a byte.
  EXPECT_NE(ListedLetters(drives, static_cast<uint8_t>(1u << type)).find(letter), std::string::npos);

  std::string label = "untouched";
  // With SEM_FAILCRITICALERRORS a drive that is not ready makes the call fail instead of opening a
  // system dialog that would hold up the test. The earlier mode is put back before the result is
  // checked.
  const uint32_t previous = drives.SetErrorMode(SEM_FAILCRITICALERRORS);
  const bool labelled = drives.GetVolumeLabel(root, label);
  drives.SetErrorMode(previous);
  EXPECT_TRUE(labelled);
  std::string name;
  ASSERT_TRUE(drives.GetDisplayName(root, name));
  EXPECT_NE(name.find(std::string("(") + letter + ":)"), std::string::npos) << name;
  // The shell's query over the service gives the same name.
  SHFILEINFOA info{};
  ASSERT_NE(SHGetFileInfoA(root.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME), 0u);
  EXPECT_EQ(std::string(info.szDisplayName), name);
  int32_t icon = -1;
  EXPECT_TRUE(drives.GetSmallIconIndex(root, icon));
  EXPECT_GT(icon, kIconDrive);
}

TEST(Win32Drives, ALetterWithoutADriveNamesNothing) {
  Drives& drives = CurrentDrives();
  char free_letter = 0;
  // Tries Z down to D and keeps the first letter whose bit is clear; A, B and C are not tried.
  for (char letter = 'Z'; letter >= 'D' && free_letter == 0; --letter)
    if ((drives.GetLogicalDrives() & (1u << (letter - 'A'))) == 0) free_letter = letter;
  if (free_letter == 0) GTEST_SKIP() << "every letter names a drive";
  const std::string root = std::string(1, free_letter) + ":\\";
  EXPECT_EQ(drives.RootPath(free_letter), "");
  EXPECT_EQ(drives.GetDriveType(root), DRIVE_NO_ROOT_DIR);
  // The preset text shows that a failed query leaves the caller's string as it was.
  std::string name = "untouched";
  EXPECT_FALSE(drives.GetDisplayName(root, name));
  EXPECT_EQ(name, "untouched");
  int32_t icon = -1;
  EXPECT_FALSE(drives.GetSmallIconIndex(root, icon));
  EXPECT_EQ(drives.GetDriveType(""), DRIVE_NO_ROOT_DIR);
}

}  // namespace
}  // namespace quillon::platform
