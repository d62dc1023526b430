// A DLL's resources read as data when the file lies about them (a resource that claims more
// bytes than the image holds is refused, never read past the mapping), and the language
// module a Windows user gets without a language variable.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "quillon/platform/modules.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"
#include "support/win32_calls.h"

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

// No one sets LANG on Windows: the user's locale chooses, "ru-RU" as the suffix ".ru_RU"; a
// variable that names a language still comes first.
TEST(Win32LanguageModule, WithoutALanguageVariableTheUsersLocaleChooses) {
  std::string locale = test::UserLocaleName();
  ASSERT_FALSE(locale.empty());
  std::replace(locale.begin(), locale.end(), '-', '_');
  test::TempTree tree;
  const std::string package = tree.Path("package.dll");
  std::filesystem::copy_file(TEST_PACKAGE, package);
  std::filesystem::copy_file(LANGUAGE_MODULE, package + "." + locale);
  {
    test::ScopedEnv unset({{"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}, {"LANG", std::nullopt}});
    EXPECT_EQ(LoadLanguageModule(package).FileName, package + "." + locale);
  }
  test::ScopedEnv named("LC_ALL", "C");
  EXPECT_EQ(LoadLanguageModule(package).FileName, "");
}

}  // namespace
}  // namespace quillon::platform
