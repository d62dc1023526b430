/*
 * Finds or draws the picture for a component class and remembers it by class pointer.
 * PaletteBitmapOf looks in the cache and on a miss calls Make, which tries the bitmap in the
 * class's own module, then a drawing for a few known class names, then a lettered tile. The
 * drawing functions share Blank, Bevel and Text and lay out their shapes by hand for a 24 by 24
 * grid. The whole cache is emptied when a module is unloaded, and pictures are made again as they
 * are asked for.
 */
#include "palette_bitmaps.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <map>
#include <span>
#include <string>

#include "quillon/platform/modules.h"
#include "quillon/platform/package_info.h"
#include "quillon/platform/resources.h"

namespace quillon::designer {
namespace {

constexpr int kSize = kPaletteBitmapSize;

// Kept as images, which need no application object, so that the cache may outlive it.
std::map<const rtl::TClass*, QImage>& Cache() {
  static std::map<const rtl::TClass*, QImage> cache;
  return cache;
}

// A class pointer may name another class once its package is gone.
void ForgetAll(platform::HMODULE) {
  Cache().clear();
}

QImage Blank() {
  // A new QImage holds undefined pixels, so it must be filled before anything is drawn. The
  // premultiplied format is the one QPainter handles best.
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// The BITMAP resource of the class's module, its lower-left colour (the background) clear.
QImage FromResource(const rtl::TClass& cls) {
  // An empty image means "no picture here" at each way out: no module, no resource, or data that
  // can't be read as a bitmap. Make then goes on to its next choice.
  const platform::HMODULE module = platform::FindHInstance(&cls);
  if (module == 0) return {};
  std::string name(cls.ClassName());
  // Resource names are looked up in capitals: "TFindFiles" becomes "TFINDFILES".
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  const platform::HRSRC resource =
      platform::FindResource(module, std::string_view(name), platform::RT_BITMAP);
  if (!resource) return {};
  const std::vector<uint8_t> file = platform::BmpFileOf(resource->Data);
  QImage image = QImage::fromData(file.data(), static_cast<int>(file.size()), "BMP");
  if (image.isNull()) return {};
  // The bitmap may have a palette or no alpha; this format gives each pixel an alpha that can be
  // cleared.
  image = image.convertToFormat(QImage::Format_ARGB32);
  // Read before the loop, because the loop clears this corner as well. Only pixels of exactly this
  // colour go, wherever they are in the picture.
  const QRgb background = image.pixel(0, image.height() - 1);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == background) image.setPixel(x, y, qRgba(0, 0, 0, 0));
  // Scaling comes after clearing, since smooth scaling blends edge colours and they would no
  // longer equal the background. Proportions are kept: 16 by 32 becomes 12 by 24, not a full
  // square.
  if (image.size() != QSize(kSize, kSize))
    image = image.scaled(kSize, kSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image;
}

const QColor kFace(0xd4, 0xd0, 0xc8);
const QColor kShadow(0x80, 0x80, 0x80);
const QColor kInk(0x10, 0x10, 0x10);
const QColor kSelection(0x0a, 0x24, 0x6a);

// A raised or sunken box, as the framework's controls draw their bevels.
void Bevel(QPainter& p, const QRect& r, bool raised) {
  // The light falls from the upper left, so raised and sunken differ only in swapped colours. The
  // lines lie inside the rectangle: QRect(1, 6, 22, 12) is drawn from (1, 6) to (22, 17).
  p.setPen(raised ? Qt::white : kShadow);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(raised ? kShadow : Qt::white);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

void Text(QPainter& p, const QRect& r, const QString& text, int pixel_size, bool bold = false) {
  QFont font("DejaVu Sans");
  font.setPixelSize(pixel_size);
  font.setBold(bold);
  p.setFont(font);
  p.setPen(kInk);
  p.drawText(r, Qt::AlignCenter, text);
}

QImage Label() {
  QImage image = Blank();
  QPainter p(&image);
  Text(p, QRect(0, 0, kSize, kSize), "A", 20, true);
  return image;
}

QImage Edit() {
  QImage image = Blank();
  QPainter p(&image);
  const QRect field(1, 6, 22, 12);
  p.fillRect(field, Qt::white);
  Bevel(p, field, false);
  Text(p, QRect(2, 6, 16, 12), "ab", 9);
  p.setPen(kInk);
  p.drawLine(18, 8, 18, 15);
  return image;
}

QImage Button() {
  QImage image = Blank();
  QPainter p(&image);
  const QRect face(1, 5, 22, 14);
  p.fillRect(face, kFace);
  p.setPen(kInk);
  // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and height.
  // The face covers x 1 to 22, so this outline runs from 0 to 23, just around it.
  p.drawRect(face.adjusted(-1, -1, 0, 0));
  Bevel(p, face.adjusted(0, 0, -1, -1), true);
  Text(p, face, "OK", 9, true);
  return image;
}

QImage Panel() {
  QImage image = Blank();
  QPainter p(&image);
  const QRect face(1, 3, 22, 18);
  p.fillRect(face, kFace);
  Bevel(p, face, true);
  Bevel(p, face.adjusted(3, 3, -3, -3), false);
  return image;
}

QImage GroupBox() {
  QImage image = Blank();
  QPainter p(&image);
  const QRect frame(1, 7, 21, 15);
  Bevel(p, frame, false);
  // The same frame one pixel further right and down, in opposite colours, makes the etched groove.
  Bevel(p, frame.adjusted(1, 1, 1, 1), true);
  // Painting transparent over the frame in the normal mode would change nothing. Source mode
  // replaces the pixels and so cuts the gap for the caption; the normal mode must be back before
  // the text is drawn.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(QRect(4, 4, 12, 7), Qt::transparent);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  Text(p, QRect(4, 1, 12, 11), "xy", 8);
  return image;
}

QImage ListView() {
  QImage image = Blank();
  QPainter p(&image);
  const QRect field(1, 2, 22, 20);
  p.fillRect(field, Qt::white);
  p.fillRect(QRect(2, 3, 20, 4), kFace);
  p.setPen(kShadow);
  p.drawLine(10, 3, 10, 6);
  // Drawn after the fills so that they do not cover the edge.
  Bevel(p, field, false);
  for (int row = 0; row < 4; ++row) {
    // Rows start at y 9, 12, 15 and 18, two pixels high with one between; the last ends at 19,
    // inside the field.
    const int y = 9 + row * 3;
    p.fillRect(QRect(3, y, 6, 2), row == 1 ? kSelection : kShadow);
    p.fillRect(QRect(12, y, 8, 2), row == 1 ? kSelection : kShadow);
  }
  return image;
}

// Two letters of the class name on a tile: for a class that brings no picture.
QImage Generic(const rtl::TClass& cls) {
  std::string_view name = cls.ClassName();
  // "TFindFiles" shows "Fi"; a class named just "T" keeps its letter.
  if (name.size() > 1 && name[0] == 'T') name.remove_prefix(1);
  QImage image = Blank();
  QPainter p(&image);
  const QRect tile(2, 2, 20, 20);
  p.fillRect(tile, QColor(0xf0, 0xf0, 0xe8));
  p.setPen(kShadow);
  p.drawRect(tile.adjusted(0, 0, -1, -1));
  Text(p, tile, QString::fromUtf8(name.data(), static_cast<int>(std::min<size_t>(name.size(), 2))), 10, true);
  return image;
}

QImage Make(const rtl::TClass& cls) {
  // A bitmap in the module comes first, even for the names below. Those are compared whole, so a
  // descendant with a name of its own gets the tile.
  if (QImage image = FromResource(cls); !image.isNull()) return image;
  const std::string_view name = cls.ClassName();
  if (name == "TLabel") return Label();
  if (name == "TEdit") return Edit();
  if (name == "TButton") return Button();
  if (name == "TPanel") return Panel();
  if (name == "TGroupBox") return GroupBox();
  if (name == "TListView") return ListView();
  return Generic(cls);
}

}  // namespace

QPixmap PaletteBitmapOf(const rtl::TClass& cls) {
  // The static makes the first call, and no later one, register the unload procedure, before any
  // class pointer is cached.
  [[maybe_unused]] static const bool watching = (platform::AddModuleUnloadProc(&ForgetAll), true);
  auto& cache = Cache();
  auto it = cache.find(&cls);
  if (it == cache.end()) it = cache.emplace(&cls, Make(cls)).first;
  return QPixmap::fromImage(it->second);
}

}  // namespace quillon::designer
