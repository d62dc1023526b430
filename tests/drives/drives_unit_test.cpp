// The unit's routines on the fake drives service: the drive list under filters and masks,
// the caption rules, the error mode around the label query, where the fill, icon and caption
// land in an image, the item height, and the shared image list.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "quillon/drives.h"
#include "quillon/platform/shell_file_info.h"
#include "support/fake_drive_set.h"

namespace quillon {
namespace {

using platform::DRIVE_CDROM;
using platform::DRIVE_FIXED;
using platform::DRIVE_REMOVABLE;
using testing::FakeDriveSet;

// Copies the list into a vector, which gtest can compare and print as a whole when an expectation
// fails.
std::vector<std::string> Lines(const rtl::TStrings& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

// The set holds seven letters, C to I. A drive is listed when its type code is among the filter's
// types, and the order follows the letters, not the filter.
TEST(ListDrives, FiltersByTypeCodeInLetterOrder) {
  FakeDriveSet set;
  set.drives.Set('H', {.Type = 0});  // unknown
  set.drives.Set('I', {.Type = 9});  // a code outside the enumeration never matches
  // Bit 0 is A and bit 25 is Z, so these two bits name no drive and must not cost a type query.
  set.drives.ExtraMaskBits = (1u << 26) | (1u << 31);
  using enum TDriveType;
  struct Case {
    TDrivesType filter;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {kDefaultDrivesType, {"C", "D", "E", "F", "G"}},
      {{}, {}},
      {{dtUnkNown}, {"H"}},
      {{dtNonExisting}, {}},
      {{dtFixed, dtCDROM}, {"C", "F"}},
      {TDrivesType::FromBits(0xFF), {"C", "D", "E", "F", "G", "H"}},
  };
  for (const Case& c : cases) {
    rtl::TStringList list;
    // This entry is in no expected list, so every case, the empty ones included, fails if
    // ListDrives adds to the list without clearing it.
    list.Add("stale");
    set.drives.TypeQueries = 0;
    ListDrives(&list, c.filter);
    EXPECT_EQ(Lines(list), c.expected) << "filter " << int{c.filter.Bits()};
    EXPECT_EQ(set.drives.TypeQueries, 7) << "one type query per letter in the mask, none for bits past Z";
  }
}

TEST(ListDrives, AnEmptyMaskLeavesAnEmptyList) {
  platform::FakeDrives none;
  // Installed over the default service for this scope; with no drive set, there is no letter to
  // visit.
  platform::ScopedDrives scoped(none);
  rtl::TStringList list;
  list.Add("C");
  ListDrives(&list, kDefaultDrivesType);
  EXPECT_EQ(list.Count(), 0);
}

// Paints items into an image with a solid brush and black text, with SmallIcon replaced by
// a list of plain squares (image n in colour kIconColours[n]).
class Painting : public ::testing::Test {
 protected:
  static constexpr int kWidth = 200;
  // The items painted below end at row 30 or higher up, which leaves white rows where paint
  // outside an item shows.
  static constexpr int kHeight = 40;
  // Must equal the vcl::clRed that Paint gives the brush, because pixels are compared with it
  // exactly.
  static inline const QColor kBrush{255, 0, 0};
  // None of these is the brush colour, the white background or the black of the text, so
  // FirstTextColumn can tell icon pixels from glyph pixels.
  static inline const std::array<QColor, 6> kIconColours = {QColor(0, 255, 0),   QColor(0, 0, 255),
                                                            QColor(0, 255, 255), QColor(255, 0, 255),
                                                            QColor(255, 255, 0), QColor(0, 128, 0)};

  Painting() : icons_(nullptr) {
    for (const QColor& c : kIconColours) {
      QPixmap p(16, 16);
      p.fill(c);
      icons_.Add(p);
    }
    // SmallIcon is a global shared with the other tests, so the real list is kept here and put
    // back by the destructor.
    saved_ = SmallIcon;
    SmallIcon = &icons_;
    canvas_.Font()->SetHeight(-11);
  }
  // The body runs before the members are destroyed, so SmallIcon never points to a destroyed
  // icons_.
  ~Painting() override { SmallIcon = saved_; }

  // The item painted at `rect` by DrawDriveItem, or, when `caption` is given, that caption
  // drawn by hand where DrawDriveItem puts its caption.
  QImage Paint(const std::string& letter, vcl::TRect rect, bool label, bool sys_name, bool brackets,
               bool icons, const std::string* caption = nullptr) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    canvas_.Attach(&painter);
    canvas_.Brush()->SetColor(vcl::clRed);
    canvas_.Font()->SetColor(vcl::clBlack);
    if (caption) {
      canvas_.FillRect(rect);
      // The text area is one pixel shorter at the top and the bottom. Its left edge is 4 without
      // an icon, and with one 2 + 16 + 4 = 22: margin, icon, gap.
      vcl::TRect r{rect.Left + (icons ? 22 : 4), rect.Top + 1, rect.Right, rect.Bottom - 1};
      vcl::DrawText(canvas_.Handle(), caption->c_str(), static_cast<int32_t>(caption->size()), &r,
                    vcl::DT_NOPREFIX | vcl::DT_SINGLELINE | vcl::DT_VCENTER);
      // For an item in rows 10 to 29 the icon's top is 11 + (18 - 16) / 2 = 12, so it covers rows
      // 12 to 27.
      if (icons) {
        // The icon as DrawDriveItem places it, so that only captions differ.
        const int top = rect.Top + 1 + (rect.Height() - 2 - 16) / 2;
        int32_t index = 0;
        platform::CurrentDrives().GetSmallIconIndex(platform::CurrentDrives().RootPath(letter[0]), index);
        painter.fillRect(QRect(rect.Left + 2, top, 16, 16), kIconColours[static_cast<size_t>(index)]);
      }
    } else {
      DrawDriveItem(letter, &canvas_, rect, label, sys_name, brackets, icons);
    }
    // The painter is local while canvas_ lives on to the next call, so the canvas must let go of
    // it here.
    canvas_.Attach(nullptr);
    return image;
  }

  // The leftmost column in rows [top, bottom) holding a pixel that is neither brush nor icon
  // nor background: where the text begins; -1 for none.
  static int FirstTextColumn(const QImage& image, int top, int bottom) {
    // Columns are the outer loop, so the first hit is the leftmost one whatever its row.
    for (int x = 0; x < image.width(); ++x)
      for (int y = top; y < bottom; ++y) {
        const QColor c = image.pixelColor(x, y);
        // Smoothed glyph edges blend text and brush into colours that are in none of these sets,
        // so they count as text too.
        const bool known = c == kBrush || c == QColor(Qt::white) ||
                           std::find(kIconColours.begin(), kIconColours.end(), c) != kIconColours.end();
        if (!known) return x;
      }
    return -1;
  }

  // Declared first, so the fake service is installed before the other members are made and stays
  // until they are gone.
  FakeDriveSet set_;
  vcl::TImageList icons_;
  vcl::TImageList* saved_ = nullptr;
  vcl::TCanvas canvas_;
};

// The display name wins over everything else. Without it the caption is the letter, followed by
// the label only if that is asked for and the drive is not removable; brackets matter only where a
// label may stand.
TEST_F(Painting, CaptionFollowsTheSwitchesInTheirOrderOfPrecedence) {
  set_.drives.Set('H', {.Type = DRIVE_FIXED, .Label = "", .DisplayName = "Shell & Name (H:)"});
  set_.drives.Set('J', {.Type = DRIVE_FIXED, .HasLabel = false});
  struct Case {
    std::string letter;
    bool sys_name, label, brackets;
    std::string caption;
  };
  const std::vector<Case> cases = {
      {"H", true, true, true, "Shell & Name (H:)"},
      {"H", true, false, false, "Shell & Name (H:)"},
      {"C", false, true, true, "C: [System]"},
      {"C", false, true, false, "C: System"},
      {"D", false, true, true, "D: "},  // removable: no label, no brackets
      {"D", false, true, false, "D: "},
      {"C", false, false, true, "C: "},
      {"H", false, true, true, "H: []"},  // a fixed drive without a label
      {"H", false, true, false, "H: "},
      {"J", false, true, true, "J: []"},  // a failed label query
      {"E", false, true, true, "E: [Server]"},
  };
  const vcl::TRect rect{0, 10, kWidth, 30};
  for (const Case& c : cases) {
    // The caption starts at another column without an icon, so both layouts are compared.
    for (bool icons : {true, false}) {
      const QImage drawn = Paint(c.letter, rect, c.label, c.sys_name, c.brackets, icons);
      // With a caption given, the three false switches are not used; only the icon switch still
      // matters, and it must match the one above.
      const QImage expected = Paint(c.letter, rect, false, false, false, icons, &c.caption);
      EXPECT_EQ(drawn, expected) << c.letter << " sys " << c.sys_name << " label " << c.label << " brackets "
                                 << c.brackets << " icons " << icons << ": expected \"" << c.caption << "\"";
    }
  }
}

TEST_F(Painting, TheRemovableDrivesVolumeIsNeverRead) {
  Paint("D", {0, 0, kWidth, 20}, true, false, true, true);
  // The label was asked for, but D is removable, so the type alone settles the caption.
  EXPECT_EQ(set_.drives.LabelQueries, 0);
  Paint("C", {0, 0, kWidth, 20}, true, true, true, true);
  EXPECT_EQ(set_.drives.LabelQueries, 0) << "the display name alone";
  // The count covers both paints: one query for D, and none for C, whose display name is used.
  EXPECT_EQ(set_.drives.TypeQueries, 1) << "only the label mode asks the type";
}

TEST_F(Painting, TheErrorModeIsSetAroundTheLabelQueryAndRestoredWhenItRaises) {
  // A mode that is neither 0 nor the one set around the query, so restoring it can be told from
  // merely clearing it.
  set_.drives.Mode = 0x8005;
  Paint("C", {0, 0, kWidth, 20}, true, false, true, true);
  EXPECT_EQ(set_.drives.ModeDuringLabel, platform::SEM_FAILCRITICALERRORS);
  EXPECT_EQ(set_.drives.Mode, 0x8005u);

  set_.drives.LabelRaises = true;
  // Forgets the calls of the first paint, so the list below shows exactly one set and one restore
  // for the raising query.
  set_.drives.ModesSet.clear();
  const QImage drawn = Paint("C", {0, 0, kWidth, 20}, true, false, true, true);
  EXPECT_EQ(set_.drives.Mode, 0x8005u);
  EXPECT_EQ(set_.drives.ModesSet, (std::vector<uint32_t>{platform::SEM_FAILCRITICALERRORS, 0x8005u}));
  const std::string empty = "C: []";
  EXPECT_EQ(drawn, Paint("C", {0, 0, kWidth, 20}, false, false, false, true, &empty))
      << "a raising query is a failed one: the item is still painted";
}

TEST_F(Painting, FillIconAndCaptionLandWhereTheyShould) {
  const vcl::TRect rect{0, 10, kWidth, 30};
  const QImage with_icon = Paint("C", rect, true, false, true, true);
  // Right and Bottom are exclusive: the last filled column is 199 and the last filled row 29.
  EXPECT_EQ(with_icon.pixelColor(kWidth - 1, 10), kBrush) << "the whole rectangle is filled";
  EXPECT_EQ(with_icon.pixelColor(kWidth - 1, 29), kBrush);
  EXPECT_EQ(with_icon.pixelColor(0, 9), QColor(Qt::white)) << "and nothing outside it";
  EXPECT_EQ(with_icon.pixelColor(1, 20), kBrush);
  // C is a fixed drive with image 1. Its 16 columns run from 2 to 17, with the brush showing at 1
  // and 18.
  EXPECT_EQ(with_icon.pixelColor(2, 20), kIconColours[1]) << "the icon's left edge is 2 pixels in";
  EXPECT_EQ(with_icon.pixelColor(17, 20), kIconColours[1]);
  EXPECT_EQ(with_icon.pixelColor(18, 20), kBrush);
  const int icon_text = FirstTextColumn(with_icon, 10, 30);
  EXPECT_GE(icon_text, 22);
  EXPECT_LE(icon_text, 24) << "the caption begins 22 pixels in (give or take the first glyph's bearing)";

  const QImage plain = Paint("C", rect, true, false, true, false);
  EXPECT_EQ(plain.pixelColor(2, 20), kBrush) << "no icon";
  const int plain_text = FirstTextColumn(plain, 10, 30);
  EXPECT_GE(plain_text, 4);
  EXPECT_LE(plain_text, 6);
  // Both captions begin with the same glyph, so its bearing cancels out and exactly 22 - 4
  // remains.
  EXPECT_EQ(icon_text - plain_text, 18);
}

TEST_F(Painting, AFourteenPixelItemLetsTheIconOverhangByOnePixel) {
  // Shrunk to 12 pixels: the icon's top is 11 + (12 - 16) div 2 = 9, one above the item.
  const QImage image = Paint("C", {0, 10, kWidth, 24}, false, false, false, true);
  EXPECT_EQ(image.pixelColor(2, 8), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(2, 9), kIconColours[1]);
  // Sixteen rows from 9 end at 24, while the item's last row is 23, so the icon sticks out below
  // by one pixel as well.
  EXPECT_EQ(image.pixelColor(2, 24), kIconColours[1]);
  EXPECT_EQ(image.pixelColor(2, 25), QColor(Qt::white));
}

TEST_F(Painting, AnAmpersandIsDrawnAsItself) {
  set_.drives.Set('H', {.Type = DRIVE_FIXED, .Label = "Tom & Jerry"});
  const vcl::TRect rect{0, 10, kWidth, 30};
  const std::string literal = "H: [Tom & Jerry]";
  EXPECT_EQ(Paint("H", rect, true, false, true, true), Paint("H", rect, false, false, false, true, &literal));
  // With mnemonics the same text would come out otherwise, so the comparison means something.
  QImage mnemonic(kWidth, kHeight, QImage::Format_RGB32);
  mnemonic.fill(Qt::white);
  QPainter painter(&mnemonic);
  canvas_.Attach(&painter);
  // No colours are set here: the fill and the text use what the Paint calls above left in canvas_.
  canvas_.FillRect(rect);
  // The same text area Paint uses for this item with an icon: 22 from the left, one row less at
  // the top and the bottom.
  vcl::TRect r{22, 11, kWidth, 29};
  vcl::DrawText(canvas_.Handle(), literal.c_str(), -1, &r, vcl::DT_SINGLELINE | vcl::DT_VCENTER);
  canvas_.Attach(nullptr);
  EXPECT_NE(FirstTextColumn(mnemonic, 10, 30), -1);
  EXPECT_NE(mnemonic, Paint("H", rect, false, false, false, true, &literal));
}

// A failed display name does not fall back to the letter or the label, although the label is asked
// for too; the fill and an icon are still painted.
TEST_F(Painting, FailedQueriesStillPaintSensibly) {
  set_.drives.DisplayNameFails = true;
  set_.drives.IconFails = true;
  const QImage image = Paint("C", {0, 10, kWidth, 30}, true, true, true, true);
  EXPECT_EQ(FirstTextColumn(image, 10, 30), -1) << "an empty caption";
  EXPECT_EQ(image.pixelColor(2, 20), kIconColours[0]) << "image 0 for a failed icon query";
}

TEST_F(Painting, NoIconHandleOutlivesThePaint) {
  // Compared with the count before rather than with 0, as icons held elsewhere may be alive
  // already.
  const int before = platform::LiveIconCount();
  for (char letter : {'C', 'D', 'E'})
    Paint(std::string(1, letter), {0, 0, kWidth, 20}, true, true, true, true);
  EXPECT_EQ(platform::LiveIconCount(), before);
}

TEST(ItemHeightForFont, IsTheTextMetricHeightPlusOne) {
  // By the VCL's convention a negative height is that of the characters and a positive one that of
  // the whole cell; both must give the same relation to the metrics.
  for (int32_t height : {-8, -11, -13, -20, 16}) {
    vcl::TFont font;
    font.SetHeight(height);
    const QFontMetrics metrics(font.ToQFont());
    // Line spacing beyond ascent and descent is not counted: an ascent of 10 and a descent of 3
    // would give 14.
    EXPECT_EQ(ItemHeightForFont(&font), metrics.ascent() + metrics.descent() + 1) << height;
  }
}

TEST(SmallIcon, IsMadeAtStartUpOverTheSystemListAndSharesIt) {
  ASSERT_NE(SmallIcon, nullptr) << "made when the program started";
  ASSERT_NE(Ret, 0u);
  EXPECT_EQ(SmallIcon->Handle(), Ret);
  EXPECT_TRUE(SmallIcon->ShareImages());
  EXPECT_EQ(SmallIcon->DrawingStyle(), vcl::TDrawingStyle::dsTransparent);
  EXPECT_EQ(SmallIcon->Count(), static_cast<int32_t>(platform::StandardSmallIconNames().size()));

  // Frees the list and clears the global, while Ret must remain a usable handle, which the second
  // list below checks by counting its images.
  Drives::Finalization();
  EXPECT_EQ(SmallIcon, nullptr);
  vcl::TImageList again(nullptr);
  again.SetHandle(Ret);
  EXPECT_EQ(again.Count(), static_cast<int32_t>(platform::StandardSmallIconNames().size()))
      << "freeing the sharing list left the system's whole";
  EXPECT_FALSE(again.Image(platform::kIconFixed).isNull()) << "the theme has a fixed-disk icon";
  Drives::Initialization();
  // Calling it twice in a row is allowed, and SmallIcon is left in place for the tests that
  // follow.
  Drives::Initialization();
  EXPECT_NE(SmallIcon, nullptr);
}

TEST(SmallIcon, StaysEmptyWhenThereIsNoSystemList) {
  {
    platform::FakeDrives drives;
    drives.IconNames.clear();
    platform::ScopedDrives scoped(drives);
    // The list made at start-up has to go first, so that Initialization builds a new one from the
    // fake without icons.
    Drives::Finalization();
    Drives::Initialization();
    EXPECT_EQ(Ret, 0u);
    ASSERT_NE(SmallIcon, nullptr);
    EXPECT_EQ(SmallIcon->Count(), 0);
    EXPECT_FALSE(SmallIcon->ShareImages());
    // Drops the list made under the fake before the service changes back.
    Drives::Finalization();
  }
  // Runs with the default service again, so later tests find the real list and a handle other than
  // 0.
  Drives::Initialization();
  EXPECT_NE(Ret, 0u);
}

}  // namespace
}  // namespace quillon
