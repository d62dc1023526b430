// quillon package-info over the test package (tests/platform/test_package/), included by each
// system's test after its tool runner (RunTool, ToolResult): the listing is the same on Linux,
// where the resources are a section of the shared object, and on Windows, where they are the
// DLL's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "package_listing.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"

namespace quillon::test {
namespace {

std::string FirstBytes(const std::string& path, size_t count) {
  return TempTree::ReadPath(path).substr(0, count);
}

TEST(PackageInfoCommand, ListsThePackageAsItsResourcesSay) {
  ScopedEnv language("LC_ALL", "C");
  const ToolResult r = RunTool({"package-info", TEST_PACKAGE});
  EXPECT_EQ(static_cast<int>(r.exitCode), 0) << r.err;
  EXPECT_EQ(r.out, std::string("File: ") + TEST_PACKAGE + "\n" + kTestPackageListing + kTestPackageResources);
  EXPECT_EQ(r.err, "");
}

TEST(PackageInfoCommand, NamesTheLanguageModuleBesideThePackage) {
  TempTree tree;
  const std::string package = tree.Path("package.dll");
  std::filesystem::copy_file(TEST_PACKAGE, package);
  std::filesystem::copy_file(LANGUAGE_MODULE, package + ".ru");
  ScopedEnv language("LC_ALL", "ru_RU.UTF-8");
  const ToolResult r = RunTool({"package-info", package});
  EXPECT_EQ(static_cast<int>(r.exitCode), 0) << r.err;
  EXPECT_EQ(r.out, "File: " + package + "\n" + kTestPackageListing + "Language module: " + package + ".ru\n" +
                       kTestPackageResources);
}

TEST(PackageInfoCommand, RefusesWhatIsNoPackage) {
  TempTree tree;
  for (const std::string& file :
       {tree.WriteFile("text.dll", "not a module"), tree.Path("missing.dll"), std::string(LANGUAGE_MODULE)}) {
    const ToolResult r = RunTool({"package-info", file});
    EXPECT_EQ(static_cast<int>(r.exitCode), 1) << file;
    EXPECT_TRUE(r.err.starts_with("quillon package-info: ")) << r.err;
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(static_cast<int>(RunTool({"package-info"}).exitCode), 2);
}

TEST(PackageInfoCommand, TextsOfTheFileReachNoTerminalAsControls) {
  // The test package with an escape sequence in its description, as a hostile file may have.
  TempTree tree;
  std::string bytes = TempTree::ReadPath(TEST_PACKAGE);
  const auto utf16 = [](std::string_view text) {
    std::string out;
    for (const char c : text) out += {c, '\0'};
    return out;
  };
  const std::string plain = utf16("Test package");
  const std::string hostile = utf16("Tes\x1b[2Jckage");
  for (std::size_t at = bytes.find(plain); at != std::string::npos; at = bytes.find(plain, at))
    bytes.replace(at, plain.size(), hostile);
  const ToolResult r = RunTool({"package-info", tree.WriteFile("hostile.dll", bytes)});
  EXPECT_EQ(static_cast<int>(r.exitCode), 0) << r.err;
  EXPECT_NE(r.out.find("Description: Tes\\033[2Jckage\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

TEST(PackageInfoCommand, ExtractsThePicturesAsImageFiles) {
  TempTree tree;
  const ToolResult r = RunTool({"package-info", "--extract", tree.Root(), TEST_PACKAGE});
  ASSERT_EQ(static_cast<int>(r.exitCode), 0) << r.err;
  for (const char* name : kExtractedPictures) EXPECT_TRUE(tree.Exists(name)) << name;
  EXPECT_EQ(FirstBytes(tree.Path("TCRC.bmp"), 2), "BM");
  EXPECT_EQ(FirstBytes(tree.Path("MAINICON.ico"), 4), std::string("\0\0\1\0", 4));
}

}  // namespace
}  // namespace quillon::test
