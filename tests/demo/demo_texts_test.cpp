// The demo's row and detail texts, made without any widget.
#include "demo_texts.h"

#include <gtest/gtest.h>

#include "quillon/rtl/datetime.h"
#include "quillon/rtl/path_syntax.h"
#include "support/temp_tree.h"
#include "support/time_zone.h"

namespace quillon::demo {
namespace {

// The C locale's date and time texts for the length of a test.
class DemoTexts : public testing::Test {
 protected:
  // The initialiser list copies the shared settings before the body overwrites them. Copied
  // afterwards, saved_ would hold the defaults, and the destructor would leave those behind for
  // later tests.
  DemoTexts() : saved_(rtl::FormatSettings()) { rtl::FormatSettings() = rtl::TFormatSettings{}; }
  ~DemoTexts() override { rtl::FormatSettings() = saved_; }

 private:
  rtl::TFormatSettings saved_;
};

TEST_F(DemoTexts, RowAttributeLetters) {
  struct Case {
    bool TFoundFile::*flag;
    const char* text;
  };
  const std::vector<Case> single = {
      {&TFoundFile::ROnly, "R-------"},     {&TFoundFile::Hidden, "-H------"},
      {&TFoundFile::SysFile, "--S-----"},   {&TFoundFile::VolumeId, "---V----"},
      {&TFoundFile::Directory, "----D---"}, {&TFoundFile::Archive, "-----A--"},
      {&TFoundFile::Temporary, "------T-"}, {&TFoundFile::Compressed, "-------C"},
  };
  TFoundFile all;
  // Each flag is set alone in a fresh record, which pins its letter to one place, and is also
  // gathered in `all`, which ends up with the eight flags for the full text below.
  for (const auto& c : single) {
    TFoundFile file;
    file.*c.flag = true;
    all.*c.flag = true;
    EXPECT_EQ(RowAttributeText(file), c.text);
  }
  EXPECT_EQ(RowAttributeText(TFoundFile{}), "--------");
  EXPECT_EQ(RowAttributeText(all), "RHSVDATC");
  TFoundFile read_only_archive;
  read_only_archive.ROnly = read_only_archive.Archive = true;
  EXPECT_EQ(RowAttributeText(read_only_archive), "R----A--");
}

TEST_F(DemoTexts, DetailAttributeLetters) {
  using enum TFAttrValues;
  struct Case {
    TFAttr set;
    const char* text;
  };
  // These texts have seven places against the row's eight: there is no V, so a directory is
  // "---D---" here and "----D---" in a row.
  const std::vector<Case> cases = {
      {{}, "-------"},
      {{aReadOnly, aArchive}, "R---A--"},
      {{aHidden}, "-H-----"},
      {{aSysFile}, "--S----"},
      {{aDirectory}, "---D---"},
      {{aTemporary}, "-----T-"},
      {{aCompressed}, "------C"},
      {{aOffline}, "-------"},  // not shown
      {TFAttr::FromBits(0xFF), "RHSDATC"},
  };
  for (const auto& c : cases) EXPECT_EQ(DetailAttributeText(c.set), c.text) << int{c.set.Bits()};
}

TEST_F(DemoTexts, CrcIsUnsigned) {
  EXPECT_EQ(CrcText(0), "0");
  EXPECT_EQ(CrcText(2147483647u), "2147483647");
  EXPECT_EQ(CrcText(0xCA6598D0u), "3395655888");  // the top bit set: above 2147483647, never negative
  // Read as a signed 32-bit number this would be -1.
  EXPECT_EQ(CrcText(0xFFFFFFFFu), "4294967295");
}

TEST_F(DemoTexts, RowOfAFoundFile) {
  TFoundFile file;
  file.Name = "Report.txt";
  file.FullName = "/data/Report.txt";
  file.Size = 5368709120;                           // beyond 32 bits
  file.CreationDate = rtl::EncodeDate(2021, 3, 4);  // exactly midnight: the date alone
  file.LastWriteDate = rtl::EncodeDate(2021, 3, 4) + rtl::EncodeTime(12, 34, 56, 0);
  // One second past midnight is enough to bring the time part back.
  file.LastAccessDate = rtl::EncodeDate(2021, 3, 5) + rtl::EncodeTime(0, 0, 1, 0);
  file.ROnly = file.Archive = true;
  const RowTexts row = FoundFileRow(file);
  EXPECT_EQ(row.Caption, "Report.txt");
  const std::array<std::string, 7> expected = {
      "/data/Report.txt", "", "5368709120", "03/04/21", "03/04/21 12:34:56", "03/05/21 00:00:01", "R----A--"};
  EXPECT_EQ(row.SubItems, expected);

  file.Size = -1;
  EXPECT_EQ(FoundFileRow(file).SubItems[2], "-1");

  // Rows made with remembered date texts are the same, whichever dates were met before.
  TDateTexts dates;
  // The days run over the file's own dates at another hour: day 428 is 2021-03-04 at 06:00. A text
  // remembered by day alone would therefore show up as a wrong row.
  for (int day = 1; day <= 600; ++day) dates.Text(rtl::EncodeDate(2020, 1, 1) + day + 0.25);
  const RowTexts remembered = FoundFileRow(file, dates);
  EXPECT_EQ(remembered.SubItems, FoundFileRow(file).SubItems);
  EXPECT_EQ(FoundFileRow(file, dates).SubItems, remembered.SubItems);
}

TEST_F(DemoTexts, DetailsOfAFile) {
  // The expected texts are UTC times, so the zone is fixed to make them hold on a machine set to
  // any other.
  const test::ScopedTimeZone utc("UTC0");
  const test::TempTree tree;
  tree.WriteFile("Report.txt", "abc", 0444);
  const time_t midnight = 1614816000;  // 2021-03-04 00:00:00 UTC
  // The access time comes first, then the write time. 45296 is 12 * 3600 + 34 * 60 + 56, hence
  // 12:34:56 for the access, while the write at midnight shows its date alone.
  tree.SetTimes("Report.txt", midnight + 45296, 0, midnight, 0);
  TFileProperties properties(nullptr);
  properties.SetFileName(tree.Path("Report.txt"));
  const DetailTexts texts = FileDetails(0xCA6598D0u, properties);
  EXPECT_EQ(texts.Crc, "3395655888");
  EXPECT_EQ(texts.ShortName, "");
  EXPECT_EQ(texts.Path, rtl::IncludeTrailingPathDelimiter(tree.Root()));
  EXPECT_EQ(texts.Name, "Report.txt");
  EXPECT_EQ(texts.LastWrite, "03/04/21");
  EXPECT_EQ(texts.LastAccess, "03/04/21 12:34:56");
  EXPECT_EQ(texts.Ext, ".txt");
  // SetTimes gives no creation time, so only the presence of a text can be checked.
  EXPECT_FALSE(texts.Creation.empty());
  EXPECT_EQ(texts.Attribute, "R---A--");
}

}  // namespace
}  // namespace quillon::demo
