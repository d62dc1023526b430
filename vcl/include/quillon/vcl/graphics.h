// Colours and fonts as the framework describes them, and their Qt counterparts.
#pragma once

#include <QColor>
#include <QFont>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "quillon/rtl/persistent.h"
#include "quillon/rtl/properties.h"
#include "quillon/rtl/set.h"
#include "quillon/vcl_export.h"

namespace quillon::vcl {

// A colour: 0x00BBGGRR for a fixed colour, or the system-colour flag plus the index of a colour of the
// desktop's scheme (clBtnFace, clWindowText, ...), which follows the desktop.
using TColor = int32_t;

inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// Type information of TColor properties: stored forms name colours (clBtnFace) or give numbers.
QUILLON_VCL_EXPORT const rtl::TTypeInfo& ColorTypeInfo();

// The Qt colour of c: a fixed colour as it is, a system colour from the application's palette.
QUILLON_VCL_EXPORT QColor ColorToQColor(TColor c);
inline bool IsSystemColor(TColor c) {
  return (static_cast<uint32_t>(c) & 0xFF000000u) == 0x80000000u;
}

enum class TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = rtl::TSet<TFontStyle, uint8_t>;
enum class TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };

// A font's character set; stored forms name it (DEFAULT_CHARSET). The desktop's fonts are Unicode, so it
// is kept for the stored form only.
using TFontCharset = uint8_t;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset SYMBOL_CHARSET = 2;
QUILLON_VCL_EXPORT const rtl::TTypeInfo& CharsetTypeInfo();

// A control's font: family name, height in pixels (negative: the character height without internal
// leading, the usual form; positive: the cell height), colour, style. Changing any of them calls OnChange.
class QUILLON_VCL_EXPORT TFont : public rtl::TPersistent {
  QUILLON_CLASS(TFont)

 public:
  TFont() = default;

  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  int32_t Height() const { return height_; }
  void SetHeight(int32_t v);
  const std::string& Name() const { return name_; }
  void SetName(std::string v);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch v);
  // The size in points at 96 pixels per inch, from and to Height.
  int32_t Size() const;
  void SetSize(int32_t points);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles v);

  void Assign(const rtl::TPersistent* Source) override;
  // Whether both hold the same values (whatever their OnChange).
  bool SameValues(const TFont& other) const {
    return charset_ == other.charset_ && color_ == other.color_ && height_ == other.height_ &&
           pitch_ == other.pitch_ && style_ == other.style_ && name_ == other.name_;
  }

  // The Qt font: the named family where the desktop has it, else the desktop's sans-serif font, at the
  // pixel size of Height.
  QFont ToQFont() const;

  // Called after every change (a control applies the font to its widget).
  std::function<void()> OnChange;

 private:
  void Changed() {
    if (OnChange) OnChange();
  }
  // ToQFont, from the desktop's font.
  QFont MakeQFont(QFont font) const;
  TFontCharset charset_ = DEFAULT_CHARSET;
  TColor color_ = clWindowText;
  int32_t height_ = -11;
  std::string name_ = "MS Sans Serif";
  TFontPitch pitch_ = TFontPitch::fpDefault;
  TFontStyles style_;
};

}  // namespace quillon::vcl

template <>
struct quillon::rtl::EnumNames<quillon::vcl::TFontStyle> {
  static constexpr std::string_view TypeName = "TFontStyle";
  static constexpr std::array<std::string_view, 4> Names = {"fsBold", "fsItalic", "fsUnderline",
                                                            "fsStrikeOut"};
};
template <>
struct quillon::rtl::EnumNames<quillon::vcl::TFontPitch> {
  static constexpr std::string_view TypeName = "TFontPitch";
  static constexpr std::array<std::string_view, 3> Names = {"fpDefault", "fpVariable", "fpFixed"};
};
