// Drawing: the framework's canvas over a QPainter, its device context, and the text calls
// that owner-drawn controls use (DrawText with its flags, text metrics, the screen's device
// context).
#pragma once

#include <QColor>
#include <QFont>
#include <cstdint>
#include <memory>
#include <string>

#include "quillon/rtl/persistent.h"
#include "quillon/vcl/graphics.h"
#include "quillon/vcl_export.h"

class QPainter;

namespace quillon::vcl {

// A rectangle by its edges; Right and Bottom lie just outside it.
struct QUILLON_VCL_EXPORT TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

enum class TBrushStyle : uint8_t { bsSolid, bsClear };

// The colour and style that FillRect paints with.
class QUILLON_VCL_EXPORT TBrush : public rtl::TPersistent {
  QUILLON_CLASS(TBrush)

 public:
  TColor Color() const { return color_; }
  void SetColor(TColor v) { color_ = v; }
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle v) { style_ = v; }

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = TBrushStyle::bsSolid;
};

// A font selected into a device context: the TFont it stands for (valid while it lives),
// or nullptr for the desktop's default font.
using HFONT = const TFont*;

// A device context: where text calls draw, with a selected font and text colour. A canvas's
// context draws with its painter; the screen's has none and only measures.
struct QUILLON_VCL_EXPORT TDeviceContext {
  QPainter* Painter = nullptr;
  HFONT Font = nullptr;
  QFont QtFont;
  QColor TextColor = Qt::black;
};
using HDC = TDeviceContext*;

// DrawText's flags.
inline constexpr uint32_t DT_LEFT = 0x0;
inline constexpr uint32_t DT_CENTER = 0x1;
inline constexpr uint32_t DT_RIGHT = 0x2;
inline constexpr uint32_t DT_TOP = 0x0;
inline constexpr uint32_t DT_VCENTER = 0x4;  // with DT_SINGLELINE
inline constexpr uint32_t DT_BOTTOM = 0x8;   // with DT_SINGLELINE
inline constexpr uint32_t DT_WORDBREAK = 0x10;
inline constexpr uint32_t DT_SINGLELINE = 0x20;  // line breaks count as spaces
inline constexpr uint32_t DT_NOCLIP = 0x100;
inline constexpr uint32_t DT_CALCRECT = 0x400;  // measure into the rectangle, draw nothing
inline constexpr uint32_t DT_NOPREFIX = 0x800;  // "&" is a character, not a mnemonic mark
inline constexpr uint32_t DT_END_ELLIPSIS = 0x8000;

// Draws `count` bytes of UTF-8 `text` (count < 0: up to the NUL) into `rect` with the
// context's font and text colour, clipped to the rectangle unless DT_NOCLIP. Without
// DT_NOPREFIX, "&x" underlines x and "&&" is one "&". With DT_CALCRECT nothing is drawn and
// the rectangle's right and bottom edges are moved to fit the text. Returns the height of
// the text drawn; 0 when the context or the rectangle is missing.
QUILLON_VCL_EXPORT int32_t DrawText(HDC dc, const char* text, int32_t count, TRect* rect, uint32_t format);

// The metrics of the font selected into a context, in pixels on the screen.
struct QUILLON_VCL_EXPORT TEXTMETRICA {
  int32_t tmHeight = 0;  // ascent plus descent
  int32_t tmAscent = 0;
  int32_t tmDescent = 0;
  int32_t tmInternalLeading = 0;
  int32_t tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0;
  int32_t tmMaxCharWidth = 0;
};
QUILLON_VCL_EXPORT bool GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);

// The screen's device context (window must be nullptr), with the desktop's default font
// selected; give it back with ReleaseDC. Needs the Qt application.
QUILLON_VCL_EXPORT HDC GetDC(void* window);
QUILLON_VCL_EXPORT int32_t ReleaseDC(void* window, HDC dc);
// Selects a font into a context and returns the one it replaces.
QUILLON_VCL_EXPORT HFONT SelectObject(HDC dc, HFONT font);

// A surface to draw on: a brush, a font (whose colour is the text colour) and the painter
// of the paint in progress. A control's canvas is attached to a painter for the time it
// asks an item to be drawn.
class QUILLON_VCL_EXPORT TCanvas : public rtl::TPersistent {
  QUILLON_CLASS(TCanvas)

 public:
  TCanvas();
  ~TCanvas() override;

  TBrush* Brush() const { return brush_.get(); }
  TFont* Font() const { return font_.get(); }
  void SetFont(const TFont* v) { font_->Assign(v); }

  // Paints the rectangle with the brush (nothing for bsClear or without a painter).
  void FillRect(const TRect& rect);
  // The device context with the canvas's font and text colour selected.
  HDC Handle();

  QPainter* Painter() const { return dc_.Painter; }
  // Draws on `painter` from now on (nullptr: on nothing). The canvas does not own it.
  void Attach(QPainter* painter) { dc_.Painter = painter; }

 private:
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TFont> font_;
  TDeviceContext dc_;
  bool font_dirty_ = true;
  struct Face {
    std::string Name;
    int32_t Height = 0;
    TFontStyles Style;
    TFontPitch Pitch = TFontPitch::fpDefault;
  } face_;
};

}  // namespace quillon::vcl
