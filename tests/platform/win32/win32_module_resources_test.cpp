// A DLL's resources read as data when the file lies about them: a resource that claims more
// bytes than the image holds is refused, never read past the mapping.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "quillon/platform/modules.h"
#include "support/temp_tree.h"

namespace quillon::platform {
namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Win32ModuleResources, AResourceLargerThanItsImageIsRefused) {
  test::TempTree tree;
  std::string bytes = ReadBytes(TEST_PACKAGE);
  // The resource directory's entries of the test package's bitmaps: size 392, code page 0.
  const std::string entry("\x88\x01\0\0\0\0\0\0\0\0\0\0", 12);
  int patched = 0;
  for (size_t at = bytes.find(entry); at != std::string::npos; at = bytes.find(entry, at + 1), ++patched)
    bytes.replace(at, 4, std::string("\xF0\xFF\xFF\x7F", 4));
  ASSERT_EQ(patched, 7);
  const std::string path = tree.Path("lying.dll");
  std::ofstream(path, std::ios::binary) << bytes;

  ASSERT_TRUE(ReadModuleResources(TEST_PACKAGE));
  std::string error;
  EXPECT_FALSE(ReadModuleResources(path, &error));
  EXPECT_TRUE(error.starts_with(path + ": ")) << error;
}

}  // namespace
}  // namespace quillon::platform
