// What `quillon package-info` prints for the test package (tests/platform/test_package/) after
// its "File:" line: the same on every system, whatever form its resources take there.
#pragma once

namespace quillon::test {

// Holds the expected listing in two parts, so that a test can put a "Language module:" line
// between them, and the names of the files that extracting must leave.
inline constexpr char kTestPackageListing[] =
    "Description: Test package\n"
    "Requires: vcl50\n"
    "Units: quillon_test_package (main), SysInit (implicit), First, Second\n"
    "Flags: 0x4C000000 (a package, design time and run time)\n"
    "Version: 1.2.0.0 (product 1.2.0.0), language 0x0419, code page 1251\n";

// The picture sizes follow from their formats: a 24x24 bitmap of 16 colours is a 40-byte header,
// 64 bytes of palette and 288 of pixels, 392 in all; the 32x32 icon is 40 + 64 + 512 and a
// 128-byte mask, 744.
inline constexpr char kTestPackageResources[] =
    "Resources:\n"
    "  BITMAP TAUTORUNNER: 392 bytes, 24x24, 16 colours, uncompressed\n"
    "  BITMAP TCRC: 392 bytes, 24x24, 16 colours, uncompressed\n"
    "  BITMAP TDRIVESCOMBOBOX: 392 bytes, 24x24, 16 colours, uncompressed\n"
    "  BITMAP TDRIVESLISTBOX: 392 bytes, 24x24, 16 colours, uncompressed\n"
    "  BITMAP TFILEPROPERTIES: 392 bytes, 24x24, 16 colours, uncompressed\n"
    "  BITMAP TFINDFILES: 392 bytes, 24x24, 16 colours, uncompressed\n"
    "  BITMAP TFOPERATION: 392 bytes, 24x24, 16 colours, uncompressed\n"
    "  ICON #1: 744 bytes, 32x32, 16 colours, uncompressed\n"
    "  RCDATA DESCRIPTION: 26 bytes\n"
    "  RCDATA PACKAGEINFO: 69 bytes\n"
    "  RCDATA PACKAGEOPTIONS: 13 bytes\n"
    "  GROUP_ICON MAINICON: 20 bytes\n"
    "  VERSION #1: 604 bytes\n";

// The icon's file is named after its GROUP_ICON, not after "ICON #1".
inline constexpr const char* kExtractedPictures[] = {
    "TAUTORUNNER.bmp",     "TCRC.bmp",       "TDRIVESCOMBOBOX.bmp", "TDRIVESLISTBOX.bmp",
    "TFILEPROPERTIES.bmp", "TFINDFILES.bmp", "TFOPERATION.bmp",     "MAINICON.ico"};

}  // namespace quillon::test
