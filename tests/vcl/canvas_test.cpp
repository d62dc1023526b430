// The canvas and its text calls, drawn into small images: DrawText's flags (alignment,
// mnemonics, ellipsis, clipping, measuring), the screen's text metrics, and image lists
// that own or share their images.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "quillon/vcl/canvas.h"
#include "quillon/vcl/imglist.h"

namespace quillon::vcl {
namespace {

// Columns [first, last] that hold a pixel other than white, or {-1, -1}.
std::pair<int, int> InkColumns(const QImage& image) {
  // Columns are scanned from left to right and the first inked pixel settles a column. So first is
  // set once, while last moves on to the rightmost column with ink.
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y) != QColor(Qt::white)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// Draws one line of text on a white 200x20 image. The default rectangle leaves 10 pixels free on
// either side, so ink outside it can be seen. The rectangle is taken by value because DrawText
// gets a pointer to it.
QImage Draw(const std::string& text, uint32_t flags, TRect rect = {10, 0, 190, 20}) {
  QImage image(200, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  TCanvas canvas;
  canvas.Attach(&painter);
  canvas.Font()->SetColor(clBlack);
  // The length -1 means that the text ends at its null character.
  DrawText(canvas.Handle(), text.c_str(), -1, &rect, flags);
  return image;
}

TEST(DrawText, AlignsWithinTheRectangle) {
  const auto left = InkColumns(Draw("Drive", DT_SINGLELINE | DT_LEFT));
  const auto centre = InkColumns(Draw("Drive", DT_SINGLELINE | DT_CENTER));
  const auto right = InkColumns(Draw("Drive", DT_SINGLELINE | DT_RIGHT));
  // Letters may start a little inside their cell, so the edges get a few pixels of tolerance. The
  // centre is (10 + 190) / 2 = 100.
  EXPECT_LE(left.first, 12);
  EXPECT_GE(right.second, 186);
  EXPECT_LE(right.second, 190);
  EXPECT_NEAR((centre.first + centre.second) / 2, 100, 2);
}

TEST(DrawText, DrawsAmpersandsAsMnemonicsUnlessNoPrefix) {
  // Without the flag, & is not drawn but marks the letter after it, so the literal text is one
  // character wider and its ink ends further right.
  const QImage literal = Draw("A&B", DT_SINGLELINE | DT_NOPREFIX);
  const QImage mnemonic = Draw("A&B", DT_SINGLELINE);
  const QImage doubled = Draw("A&&B", DT_SINGLELINE);
  EXPECT_GT(InkColumns(literal).second, InkColumns(mnemonic).second)
      << "the & takes room only as a character";
  EXPECT_EQ(doubled, literal) << "&& is one ampersand";
}

TEST(DrawText, ClipsToTheRectangleAndElidesOnRequest) {
  const std::string long_text(60, 'W');
  // The right edge, 60, is exclusive, so 59 is the last column that may hold ink. Sixty Ws are far
  // wider than the 50 pixels given, and with DT_NOCLIP the same text runs past column 100.
  EXPECT_LE(InkColumns(Draw(long_text, DT_SINGLELINE, {10, 0, 60, 20})).second, 59);
  EXPECT_GT(InkColumns(Draw(long_text, DT_SINGLELINE | DT_NOCLIP, {10, 0, 60, 20})).second, 100);
  EXPECT_NE(Draw(long_text, DT_SINGLELINE | DT_END_ELLIPSIS, {10, 0, 60, 20}),
            Draw(long_text, DT_SINGLELINE, {10, 0, 60, 20}));
}

TEST(DrawText, MeasuresWithCalcRectAndDrawsNothing) {
  // No painter is attached: measuring has to work from the font alone.
  TCanvas canvas;
  canvas.Font()->SetHeight(-12);
  // Starts empty at (5, 7). DT_CALCRECT grows it to the size of the text while its left edge
  // stays, and the height returned is the rectangle's.
  TRect rect{5, 7, 5, 7};
  const int height = DrawText(canvas.Handle(), "Backup (E:)", -1, &rect, DT_SINGLELINE | DT_CALCRECT);
  const QFontMetrics metrics(canvas.Font()->ToQFont());
  EXPECT_EQ(height, rect.Height());
  EXPECT_EQ(rect.Left, 5);
  EXPECT_NEAR(rect.Width(), metrics.horizontalAdvance("Backup (E:)"), 1);
  // A null device context is refused with 0.
  EXPECT_EQ(DrawText(nullptr, "x", -1, &rect, 0), 0);
}

TEST(TextMetrics, GiveTheSelectedFontsHeightOnTheScreen) {
  TFont font;
  font.SetHeight(-15);
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  // SelectObject returns the font selected before. It is put back before the context is released,
  // so the context does not keep a pointer to the local font; that second call returns &font,
  // which proves it was the one selected.
  const HFONT saved = SelectObject(dc, &font);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  const QFontMetrics metrics(font.ToQFont());
  // The height is ascent plus descent, without the leading between lines.
  EXPECT_EQ(tm.tmHeight, metrics.ascent() + metrics.descent());
  EXPECT_EQ(SelectObject(dc, saved), &font);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
}

TEST(Canvas, FillsWithItsBrushAndWritesInItsFontsColour) {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  TCanvas canvas;
  canvas.Attach(&painter);
  canvas.Brush()->SetColor(clBlue);
  // Right and bottom are exclusive: the fill covers pixels 2 to 9. Pixel (10, 10) is therefore
  // untouched by it and is the first one that the clear brush's rectangle would cover.
  canvas.FillRect({2, 2, 10, 10});
  canvas.Brush()->SetStyle(TBrushStyle::bsClear);
  canvas.FillRect({10, 10, 20, 20});
  canvas.Font()->SetColor(clRed);
  // The font's colour must already be in the handle, since DrawText is given only the handle and
  // not the canvas.
  EXPECT_EQ(canvas.Handle()->TextColor, QColor(255, 0, 0));
  // Painting ends before the pixels are read back.
  painter.end();
  EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white)) << "bsClear fills nothing";
  EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
}

TEST(ImageList, DrawsItsOwnImagesAndNothingOutsideTheList) {
  TImageList list(nullptr);
  QPixmap green(16, 16);
  green.fill(Qt::green);
  EXPECT_EQ(list.Add(green), 0);
  EXPECT_EQ(list.Count(), 1);
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  TCanvas canvas;
  canvas.Attach(&painter);
  list.Draw(&canvas, 2, 1, 0);
  // With one image, 1 is the first index past the end and -1 lies before the start. Both aim at x
  // = 20, clear of the valid image.
  list.Draw(&canvas, 20, 1, 1);
  list.Draw(&canvas, 20, 1, -1);
  painter.end();
  EXPECT_EQ(image.pixelColor(2, 1), QColor(Qt::green));
  // The 16x16 image drawn at (2, 1) ends at 2 + 15 = 17 and 1 + 15 = 16, so column 18 is the first
  // one outside it.
  EXPECT_EQ(image.pixelColor(17, 16), QColor(Qt::green));
  EXPECT_EQ(image.pixelColor(18, 1), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(25, 5), QColor(Qt::white)) << "indices outside the list draw nothing";
}

TEST(ImageList, ASharingListLeavesTheAdoptedOneWhole) {
  platform::SHFILEINFOA info{};
  const HIMAGELIST system = platform::SHGetFileInfoA(
      "", 0, &info, sizeof info, platform::SHGFI_SYSICONINDEX | platform::SHGFI_SMALLICON);
  ASSERT_NE(system, 0u);
  {
    // The block ends this list's life before the handle is used again. If a sharing list freed the
    // images it adopted, the list made after the block would find none.
    TImageList sharing(nullptr);
    sharing.SetHandle(system);
    sharing.SetShareImages(true);
    EXPECT_EQ(sharing.Handle(), system);
    EXPECT_GT(sharing.Count(), 0);
  }
  TImageList again(nullptr);
  again.SetHandle(system);
  EXPECT_GT(again.Count(), 0);
  EXPECT_FALSE(again.Image(0).isNull()) << "the theme gives a generic drive icon off screen too";
  TImageList unknown(nullptr);
  unknown.SetHandle(12345);
  EXPECT_EQ(unknown.Count(), 0) << "a handle the list does not know leaves it empty";
}

}  // namespace
}  // namespace quillon::vcl
