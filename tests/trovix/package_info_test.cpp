// quillon package-info on the built packages, as a user inspects one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "cli/run_tool.h"
#include "support/temp_tree.h"

namespace quillon::test {
namespace {

TEST(PackageInfoCommand, DescribesEachPackage) {
  // The last argument, 1, replaces a value already in the environment, so the exact text compared
  // below does not depend on the user's locale.
  setenv("LC_ALL", "C", 1);
  const ToolResult five = RunTool({"package-info", TROVIX5_FILE});
  ASSERT_EQ(five.exitCode, 0) << five.err;
  // Everything before the resource list must match to the byte. Without that heading find gives
  // npos and substr returns the whole output.
  EXPECT_EQ(five.out.substr(0, five.out.find("Resources:\n")),
            std::string("File: ") + TROVIX5_FILE +
                "\n"
                "Description: Quillon\n"
                "Requires: vcl50\n"
                "Units: Trovix5 (main), AutoRunner, SysInit (implicit), Drives, CRC, FilesComp\n"
                "Flags: 0x4C000000 (a package, design time and run time)\n"
                "Version: 1.0.0.0 (product 1.0.0.0), language 0x0419, code page 1251\n");
  // At 4 bits a pixel a row of 24 takes 12 bytes, so the 392 are 288 of pixels, 64 of palette and
  // 40 of header. The icon's 744 add a one-bit mask: 512 + 128 + 64 + 40.
  EXPECT_NE(five.out.find("  BITMAP TCRC: 392 bytes, 24x24, 16 colours, uncompressed\n"), std::string::npos);
  EXPECT_NE(five.out.find("  ICON #1: 744 bytes, 32x32, 16 colours, uncompressed\n"), std::string::npos);
  EXPECT_NE(five.out.find("  RCDATA PACKAGEOPTIONS: 8 bytes\n"), std::string::npos);

#ifdef TROVIX4_FILE
  const ToolResult four = RunTool({"package-info", TROVIX4_FILE});
  ASSERT_EQ(four.exitCode, 0) << four.err;
  EXPECT_NE(four.out.find("Description: (none)\nRequires: vcl40\n"), std::string::npos) << four.out;
  // The search is case sensitive, so the "Description:" label does not match.
  EXPECT_EQ(four.out.find("DESCRIPTION"), std::string::npos);
#endif
}

TEST(PackageInfoCommand, RefusesWhatIsNoPackage) {
  TempTree tree;
  for (const std::string& file :
       {tree.WriteFile("x.so", "not an ELF file"), tree.Path("missing.so"), std::string(QUILLON_CLI)}) {
    const ToolResult r = RunTool({"package-info", file});
    EXPECT_EQ(r.exitCode, 1) << file;
    EXPECT_TRUE(r.err.starts_with("quillon package-info: ")) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  // A missing argument gives 2, while a file that cannot be used gives 1.
  EXPECT_EQ(RunTool({"package-info"}).exitCode, 2);
}

TEST(PackageInfoCommand, ExtractedPicturesOpenInAnImageViewer) {
  TempTree tree;
  const ToolResult r = RunTool({"package-info", "--extract", tree.Root(), TROVIX5_FILE});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* name : {"TFOPERATION", "TFINDFILES", "TFILEPROPERTIES", "TCRC", "TDRIVESCOMBOBOX",
                           "TDRIVESLISTBOX", "TAUTORUNNER"})
    EXPECT_TRUE(std::filesystem::exists(tree.Path(std::string(name) + ".bmp"))) << name;
  // Stands before the skip, so a machine without ImageMagick still checks that each file was
  // written.
  ASSERT_TRUE(std::filesystem::exists(tree.Path("MAINICON.ico")));
  if (!std::filesystem::exists("/usr/bin/identify"))
    GTEST_SKIP() << "ImageMagick's identify is not installed";
  // The second argument names the program to run. Sixteen colours are 4 bits a pixel, which is the
  // depth expected back.
  const ToolResult bmp =
      RunTool({"-format", "%m %wx%h %z-bit\\n", tree.Path("TCRC.bmp")}, "/usr/bin/identify");
  EXPECT_EQ(bmp.exitCode, 0) << bmp.err;
  EXPECT_EQ(bmp.out, "BMP3 24x24 4-bit\n");
  const ToolResult ico =
      RunTool({"-format", "%m %wx%h %z-bit\\n", tree.Path("MAINICON.ico")}, "/usr/bin/identify");
  EXPECT_EQ(ico.exitCode, 0) << ico.err;
  EXPECT_EQ(ico.out, "ICO 32x32 4-bit\n");
}

}  // namespace
}  // namespace quillon::test
