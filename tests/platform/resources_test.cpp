/*
 * Builds resource images, package records, version records and pictures in memory, then reads them
 * back or checks their bytes at fixed offsets. The readers are also given shortened or altered
 * input, made by cutting a good result at many lengths. Resource lookup by module runs against a
 * fake module service that hands out images parsed from the writers' output. The expected sizes
 * are written as sums, one term for each part of the layout.
 */
#include <gtest/gtest.h>

#include "quillon/platform/package_info.h"
#include "quillon/platform/resources.h"

namespace {

using namespace quillon::platform;

// Copies the characters without a terminator, so "12345" becomes exactly 5 bytes.
std::vector<uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

TEST(ResourceImage, WrittenEntriesReadBackByNameAndTypeWhateverTheLetterCase) {
  TResourceWriter w;
  w.Add(RT_RCDATA, "DESCRIPTION", 0, Bytes("abc"));
  w.Add(RT_BITMAP, "TCRC", 0x0419, Bytes("12345"));
  // A type and a name may both be numbers, and the data may be empty. Add takes the type first,
  // while Find takes the name first, so this entry is looked up below as 7, then 300.
  w.Add(uint16_t{300}, uint16_t{7}, 0, {});
  w.Add("CUSTOM", "ÄÖ", 0, Bytes("x"));
  std::optional<TResourceImage> image = TResourceImage::Parse(std::vector<uint8_t>(w.Bytes()));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->Entries().size(), 4u);
  const TResourceEntry* crc = image->Find("tcrc", RT_BITMAP);
  ASSERT_NE(crc, nullptr);
  EXPECT_EQ(std::string(crc->Data.begin(), crc->Data.end()), "12345");
  EXPECT_EQ(crc->Language, 0x0419);
  // The name exists, but under another type; both have to match.
  EXPECT_EQ(image->Find("TCRC", RT_RCDATA), nullptr);
  EXPECT_NE(image->Find(uint16_t{7}, uint16_t{300}), nullptr);
  EXPECT_NE(image->Find("ÄÖ", "custom"), nullptr);
  // Zero as a type is a number like the others, not a wildcard that matches each type.
  EXPECT_EQ(image->Find("DESCRIPTION", uint16_t{0}), nullptr);
  // Data is padded to a multiple of 4, the last entry's included.
  EXPECT_EQ(w.Bytes().size() % 4, 0u);
}

TEST(ResourceImage, MalformedImagesAreRefusedNeverReadPastTheirEnd) {
  TResourceWriter w;
  w.Add(RT_RCDATA, "DESCRIPTION", 0, Bytes("some data here"));
  const std::vector<uint8_t> good = w.Bytes();
  std::vector<std::vector<uint8_t>> bad{{}, Bytes("MZ not a resource file at all....")};
  const size_t data_end = good.size() - 2;  // 14 bytes of data, then 2 of padding
  // Each cut loses at least one byte of real data; losing only the padding is not tried. A cut at
  // 32 is left out because the entry starts there, so the image would end cleanly between entries.
  for (size_t cut = 1; cut < data_end; ++cut)
    if (cut != 32) bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
  std::vector<uint8_t> huge = good;
  // The size is a little-endian 32-bit number at offsets 32 to 35. It was 14, so setting its
  // lowest byte to 0xFF and its highest to 0x7F makes it 0x7F0000FF, far more than the image holds
  // yet still positive as a signed number.
  huge[32] = 0xFF;  // a data size past the end
  huge[35] = 0x7F;
  bad.push_back(huge);
  for (const std::vector<uint8_t>& b : bad) {
    // A fresh string for each image, so that a message left by an earlier one cannot pass for this
    // one's.
    std::string error;
    EXPECT_FALSE(TResourceImage::Parse(std::vector<uint8_t>(b), &error)) << b.size();
    EXPECT_FALSE(error.empty());
  }
}

// A test's own module and its images, through the replaceable service.
TEST(Resources, FindResourceSearchesTheInstalledImagesInOrder) {
  TResourceWriter language, own;
  language.Add(RT_RCDATA, "DESCRIPTION", 0x0419, Bytes("ru"));
  own.Add(RT_RCDATA, "DESCRIPTION", 0, Bytes("en"));
  own.Add(RT_RCDATA, "PACKAGEINFO", 0, Bytes("info"));
  const std::optional<TResourceImage> first =
      TResourceImage::Parse(std::span<const uint8_t>(language.Bytes()));
  const std::optional<TResourceImage> second = TResourceImage::Parse(std::span<const uint8_t>(own.Bytes()));
  struct Fake : ResourceModules {
    // Plain pointers that own nothing: the parsed images have to outlive the fake's use.
    std::vector<const TResourceImage*> images;
    std::vector<const TResourceImage*> ImagesOf(HMODULE module) override {
      return module == 0x1000 ? images : std::vector<const TResourceImage*>{};
    }
  } fake;
  fake.images = {&*first, &*second};
  ScopedResourceModules use(fake);
  // Both images hold a DESCRIPTION, and the first in the list wins. PACKAGEINFO is only in the
  // second, so the search must go on past an image that lacks the entry.
  HRSRC d = FindResource(0x1000, "DESCRIPTION", RT_RCDATA);
  ASSERT_NE(d, nullptr);
  // The data carries no terminator, so the size has to bound the string.
  EXPECT_EQ(std::string(static_cast<const char*>(LoadResource(0x1000, d)), SizeofResource(0x1000, d)), "ru");
  EXPECT_NE(FindResource(0x1000, "PACKAGEINFO", RT_RCDATA), nullptr);
  EXPECT_EQ(FindResource(0x2000, "PACKAGEINFO", RT_RCDATA), nullptr);
  // A null handle gives null and a size of 0, so the result of a failed search can be passed
  // straight on.
  EXPECT_EQ(LoadResource(0x1000, nullptr), nullptr);
  EXPECT_EQ(SizeofResource(0x1000, nullptr), 0u);
}

TEST(PackageRecords, PackageInfoAndVersionReadBack) {
  TPackageInfo info{kPackageModuleFlag | kProducedByFrameworkFlag,
                    {"vcl50"},
                    {{"Trovix5", kMainUnitFlag}, {"SysInit", kImplicitUnitFlag}, {"CRC", kPackageUnitFlag}}};
  const std::vector<uint8_t> bytes = WritePackageInfo(info);
  TPackageInfo back;
  ASSERT_TRUE(ReadPackageInfo(bytes, back));
  EXPECT_EQ(back.Flags, info.Flags);
  EXPECT_EQ(back.Requires, info.Requires);
  ASSERT_EQ(back.Contains.size(), 3u);
  EXPECT_EQ(back.Contains[1].Name, "SysInit");
  EXPECT_EQ(back.Contains[1].Flags, kImplicitUnitFlag);
  // The hash byte of the first required package is at offset 8. The hash ignores letter case, as
  // the next check shows.
  EXPECT_EQ(bytes[8], UnitNameHash("vcl50"));
  EXPECT_EQ(UnitNameHash("crc"), UnitNameHash("CRC"));
  // Each shorter length, from empty to one byte missing, has to be refused.
  for (size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_FALSE(ReadPackageInfo(std::span<const uint8_t>(bytes.data(), cut), back)) << cut;

  TVersionInfo version;
  version.FileVersion[0] = version.ProductVersion[0] = 1;
  version.FileVersion[3] = 7;
  version.Language = 0x0419;
  version.CodePage = 1251;
  // An empty value and non-ASCII text are the cases most easily lost on the way through the
  // record.
  version.Strings = {{"CompanyName", ""}, {"FileDescription", "Ёлка"}};
  const std::vector<uint8_t> record = WriteVersionInfo(version);
  // The record starts with its own total length, low byte first: 0x2C then 0x01 would mean 300
  // bytes.
  EXPECT_EQ(record[0] | record[1] << 8, static_cast<int>(record.size()));
  TVersionInfo read;
  ASSERT_TRUE(ReadVersionInfo(record, read));
  EXPECT_EQ(read.FileVersion[0], 1);
  EXPECT_EQ(read.FileVersion[3], 7);
  EXPECT_EQ(read.Language, 0x0419);
  EXPECT_EQ(read.CodePage, 1251);
  EXPECT_EQ(read.Strings, version.Strings);
  // The result is ignored, since a cut version record need not be refused. Steps of 7 make the
  // cuts land at odd offsets too, inside fields wider than a byte.
  for (size_t cut = 0; cut < record.size(); cut += 7)
    ReadVersionInfo(std::span<const uint8_t>(record.data(), cut), read);  // no crash, no read past the end
}

TEST(PackageRecords, BitmapsAndIconsBecomeFilesAViewerOpens) {
  TPicture p{24, 24, std::vector<uint8_t>(24 * 24, 7), std::vector<bool>(24 * 24, true)};
  p.Pixels[0] = 9;  // top left red
  const std::vector<uint8_t> dib = WriteDib(p);
  // A 40-byte header, 16 colours of 4 bytes, then 24 rows of 24 pixels at 4 bits, which is 12
  // bytes a row.
  EXPECT_EQ(dib.size(), 40u + 64 + 24 * 12);
  // Two pixels share a byte with the left one in the high half, so 9 followed by 7 gives 0x97.
  EXPECT_EQ(dib[40 + 64 + 23 * 12], 0x97);  // rows from the bottom: the top row comes last
  const std::vector<uint8_t> bmp = BmpFileOf(dib);
  ASSERT_EQ(bmp.size(), dib.size() + 14);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[10], 14 + 40 + 64);  // where the pixels begin
  TPicture icon{32, 32, std::vector<uint8_t>(32 * 32, 0), std::vector<bool>(32 * 32, false)};
  const std::vector<uint8_t> image = WriteIconImage(icon);
  // The icon has the same header and colours, then 32 rows of 16 bytes for the pixels and 32 rows
  // of 4 bytes for a mask of one bit a pixel: 744 bytes in all.
  EXPECT_EQ(image.size(), 40u + 64 + 32 * 16 + 32 * 4);
  const std::vector<uint8_t> ico =
      IcoFileOf(WriteIconGroup(icon, static_cast<uint32_t>(image.size()), 1), image);
  // A 6-byte icon header and one 16-byte directory entry come before the image. The entry's last
  // field, at 6 + 12 = 18, holds the offset 22.
  EXPECT_EQ(ico.size(), 22 + image.size());
  EXPECT_EQ(ico[18], 22);  // the image's offset
}

}  // namespace
