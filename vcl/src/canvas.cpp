/*
 * Offers GDI-style text drawing and a canvas on top of Qt. A device context carries a painter, a
 * Qt font and a text colour; without a painter it can still measure text but draws nothing, which
 * is the kind GetDC makes. TCanvas owns a brush, a font and one context, and its Handle brings
 * that context's font and colour up to date before handing it to calls such as DrawText.
 */
#include "quillon/vcl/canvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <string_view>

#include "quillon/rtl/properties.h"

namespace quillon::vcl {

namespace {

// Right and Bottom are exclusive, while QRect's own right() is inclusive, so the size is passed
// instead: Left 10 and Right 30 give a width of 20 and a QRect::right() of 29.
QRect ToQRect(const TRect& r) {
  return QRect(r.Left, r.Top, r.Width(), r.Height());
}

int QtFlags(uint32_t format) {
  // Without DT_NOPREFIX an ampersand underlines the letter after it instead of being drawn, so
  // "E&xit" shows as Exit with a marked x.
  int flags = (format & DT_NOPREFIX) ? 0 : Qt::TextShowMnemonic;
  if (format & DT_NOCLIP) flags |= Qt::TextDontClip;
  if (format & DT_CENTER)
    flags |= Qt::AlignHCenter;
  else if (format & DT_RIGHT)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;
  // Vertical centring and bottom alignment count only for a single line, and word wrap only
  // without DT_SINGLELINE; other combinations fall back to the top.
  if (format & DT_SINGLELINE) {
    flags |= Qt::TextSingleLine;
    if (format & DT_VCENTER)
      flags |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
      flags |= Qt::AlignBottom;
    else
      flags |= Qt::AlignTop;
  } else {
    flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  }
  return flags;
}

}  // namespace

int32_t DrawText(HDC dc, const char* text, int32_t count, TRect* rect, uint32_t format) {
  if (!dc || !rect || !text) return 0;
  // A negative count means the text ends at its null byte. Otherwise count is a number of UTF-8
  // bytes, not characters.
  const std::string_view bytes = count < 0 ? std::string_view(text) : std::string_view(text, count);
  QString q = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const int flags = QtFlags(format);
  // Metrics taken for the painter's device match the resolution that the text is painted at.
  const QFontMetrics metrics =
      dc->Painter ? QFontMetrics(dc->QtFont, dc->Painter->device()) : QFontMetrics(dc->QtFont);
  if ((format & DT_END_ELLIPSIS) && rect->Width() > 0) {
    // Elided as one line would be shown: line breaks as spaces when it is one.
    if (format & DT_SINGLELINE) q.replace(QLatin1Char('\n'), QLatin1Char(' '));
    q = metrics.elidedText(q, Qt::ElideRight, rect->Width(), flags & Qt::TextShowMnemonic);
  }
  // Elision has already happened, so the measured size is that of the shortened text. Left and Top
  // stay, Right and Bottom move, and nothing is painted, so no painter is needed.
  if (format & DT_CALCRECT) {
    // Only wrapped text with a positive width is held to the rectangle; otherwise 1 << 20
    // (1048576) serves as a width that text will hardly reach.
    const int width = (format & (DT_WORDBREAK | DT_SINGLELINE)) == DT_WORDBREAK && rect->Width() > 0
                          ? rect->Width()
                          : 1 << 20;
    const QRect r = metrics.boundingRect(QRect(rect->Left, rect->Top, width, 1 << 20), flags, q);
    rect->Right = rect->Left + r.width();
    rect->Bottom = rect->Top + r.height();
    return r.height();
  }
  if (!dc->Painter) return 0;
  QPainter& p = *dc->Painter;
  p.save();
  p.setFont(dc->QtFont);
  p.setPen(dc->TextColor);
  // Intersecting keeps a clip the painter already had; restore then brings back that clip together
  // with the old font and pen.
  if (!(format & DT_NOCLIP)) p.setClipRect(ToQRect(*rect), Qt::IntersectClip);
  QRect drawn;
  p.drawText(ToQRect(*rect), flags, q, &drawn);
  p.restore();
  return drawn.height();
}

bool GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  if (!dc || !metrics) return false;
  const QFontMetrics m(dc->QtFont);
  metrics->tmAscent = m.ascent();
  metrics->tmDescent = m.descent();
  metrics->tmHeight = m.ascent() + m.descent();
  // pixelSize is -1 for a font sized in points, and the full height then makes the internal
  // leading 0. With ascent 13, descent 3 and pixel size 13, the leading is 16 - 13 = 3.
  const int em = dc->QtFont.pixelSize() > 0 ? dc->QtFont.pixelSize() : m.height();
  metrics->tmInternalLeading = std::max(0, metrics->tmHeight - em);
  metrics->tmExternalLeading = m.leading();
  metrics->tmAveCharWidth = m.averageCharWidth();
  metrics->tmMaxCharWidth = m.maxWidth();
  return true;
}

HDC GetDC(void* window) {
  // Only the null window is served. The context belongs to the caller until ReleaseDC deletes it.
  if (window || !QGuiApplication::instance()) return nullptr;
  auto* dc = new TDeviceContext;
  dc->QtFont = QGuiApplication::font();
  return dc;
}

int32_t ReleaseDC(void* window, HDC dc) {
  if (window || !dc || dc->Painter) return 0;
  delete dc;
  return 1;
}

// The context keeps the pointer without owning the font, and converts it to a Qt font now, so
// later changes to the font object do not reach QtFont by themselves.
HFONT SelectObject(HDC dc, HFONT font) {
  if (!dc) return nullptr;
  const HFONT previous = dc->Font;
  dc->Font = font;
  dc->QtFont = font ? font->ToQFont() : QGuiApplication::font();
  return previous;
}

// ---- TBrush, TCanvas --------------------------------------------------------------------------

const rtl::TClass& TBrush::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TBrush>("TBrush", &rtl::TPersistent::StaticClass()).Build();
  return cls;
}

const rtl::TClass& TCanvas::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TCanvas>("TCanvas", &rtl::TPersistent::StaticClass()).Build();
  return cls;
}

TCanvas::TCanvas() : brush_(std::make_unique<TBrush>()), font_(std::make_unique<TFont>()) {
  font_->OnChange = [this] { font_dirty_ = true; };
}

TCanvas::~TCanvas() {
  // The callback captures this, so it is removed before the members are destroyed.
  font_->OnChange = nullptr;
}

void TCanvas::FillRect(const TRect& rect) {
  if (!dc_.Painter || brush_->Style() == TBrushStyle::bsClear) return;
  dc_.Painter->fillRect(ToQRect(rect), ColorToQColor(brush_->Color()));
}

HDC TCanvas::Handle() {
  if (font_dirty_) {
    // Only a change of the face asks the font database; a new colour is the common case
    // (every selected item) and costs nothing.
    const TFont& f = *font_;
    // The pointer test matters when SelectObject has put another font into this context: QtFont
    // then no longer matches face_, even if the face is equal.
    const bool same_face = dc_.Font == font_.get() && face_.Name == f.Name() && face_.Height == f.Height() &&
                           face_.Style == f.Style() && face_.Pitch == f.Pitch();
    if (!same_face) {
      dc_.QtFont = f.ToQFont();
      face_ = {f.Name(), f.Height(), f.Style(), f.Pitch()};
    }
    dc_.Font = font_.get();
    font_dirty_ = false;
  }
  dc_.TextColor = ColorToQColor(font_->Color());
  // The context is a member of the canvas: it lives as long as the canvas does and must not be
  // passed to ReleaseDC.
  return &dc_;
}

}  // namespace quillon::vcl
