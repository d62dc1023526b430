/*
 * Turns the colour and font values of stored forms into Qt's. Two type descriptions let colours
 * and charsets be read and written by name, and ColorToQColor resolves a colour either from its
 * own bytes or from the desktop palette. TFont holds the font values and calls Changed when a
 * setter alters one. ToQFont hands out a QFont for them, reusing the last one made on the thread
 * while its inputs are the same, and otherwise has MakeQFont build one on top of the desktop font.
 */
#include "quillon/vcl/graphics.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "quillon/rtl/exceptions.h"

namespace quillon::vcl {

namespace {

// A QFont stretch in percent: text 100 pixels wide at the normal stretch takes about 87.
constexpr int kStandInStretch = 87;

using Ident = std::pair<std::string_view, int64_t>;

// Describes an integer type whose values may have names. The three lookups share one list through
// a shared_ptr, so it lives as long as any copy of them. The list holds string_views, so the names
// passed in must outlive it, as string literals do. Searches run from the front: where two names
// have one value, the first listed is the one given back.
rtl::TTypeInfo IdentIntegerType(const char* name, int64_t min, int64_t max, std::vector<Ident> idents) {
  rtl::TTypeInfo t{.Kind = rtl::TTypeKind::Integer, .Name = name, .MinValue = min, .MaxValue = max};
  auto shared = std::make_shared<const std::vector<Ident>>(std::move(idents));
  t.IdentToInt = [shared](std::string_view s) -> std::optional<int64_t> {
    for (const auto& [n, v] : *shared)
      if (rtl::SameText(n, s)) return v;
    // No such name: the caller gets an empty optional, not a number that could pass for a value.
    return std::nullopt;
  };
  t.IntToIdent = [shared](int64_t v) -> std::optional<std::string> {
    for (const auto& [n, value] : *shared)
      if (value == v) return std::string(n);
    // A value without a name is no error here. Charset 3 lies in the range 0 to 255 but has no
    // entry, so it yields an empty optional.
    return std::nullopt;
  };
  t.Idents = [shared] {
    std::vector<std::string> names;
    for (const auto& [n, v] : *shared) names.emplace_back(n);
    return names;
  };
  return t;
}

// Whether the desktop has the font family. Every control of a form asks, and fontconfig takes about a
// fifth of a millisecond to answer, so each name is asked once (a font installed meanwhile is seen by
// the next program).
bool HasFamily(const QString& family) {
  static QHash<QString, bool> known;
  auto it = known.find(family);
  if (it == known.end()) it = known.insert(family, QFontDatabase::hasFamily(family));
  return *it;
}
}  // namespace

const rtl::TTypeInfo& ColorTypeInfo() {
  // The range is the whole of a signed 32-bit integer, so a colour that has no name still falls
  // within it as a plain number.
  static const rtl::TTypeInfo info = IdentIntegerType("TColor", INT32_MIN, INT32_MAX,
                                                      {{"clBlack", clBlack},
                                                       {"clMaroon", clMaroon},
                                                       {"clGreen", clGreen},
                                                       {"clOlive", clOlive},
                                                       {"clNavy", clNavy},
                                                       {"clPurple", clPurple},
                                                       {"clTeal", clTeal},
                                                       {"clGray", clGray},
                                                       {"clSilver", clSilver},
                                                       {"clRed", clRed},
                                                       {"clLime", clLime},
                                                       {"clYellow", clYellow},
                                                       {"clBlue", clBlue},
                                                       {"clFuchsia", clFuchsia},
                                                       {"clAqua", clAqua},
                                                       {"clWhite", clWhite},
                                                       {"clScrollBar", clScrollBar},
                                                       {"clBackground", clBackground},
                                                       {"clActiveCaption", clActiveCaption},
                                                       {"clInactiveCaption", clInactiveCaption},
                                                       {"clMenu", clMenu},
                                                       {"clWindow", clWindow},
                                                       {"clWindowFrame", clWindowFrame},
                                                       {"clMenuText", clMenuText},
                                                       {"clWindowText", clWindowText},
                                                       {"clCaptionText", clCaptionText},
                                                       {"clActiveBorder", clActiveBorder},
                                                       {"clInactiveBorder", clInactiveBorder},
                                                       {"clAppWorkSpace", clAppWorkSpace},
                                                       {"clHighlight", clHighlight},
                                                       {"clHighlightText", clHighlightText},
                                                       {"clBtnFace", clBtnFace},
                                                       {"clBtnShadow", clBtnShadow},
                                                       {"clGrayText", clGrayText},
                                                       {"clBtnText", clBtnText},
                                                       {"clInactiveCaptionText", clInactiveCaptionText},
                                                       {"clBtnHighlight", clBtnHighlight},
                                                       {"cl3DDkShadow", cl3DDkShadow},
                                                       {"cl3DLight", cl3DLight},
                                                       {"clInfoText", clInfoText},
                                                       {"clInfoBk", clInfoBk},
                                                       {"clNone", clNone},
                                                       {"clDefault", clDefault}});
  return info;
}

const rtl::TTypeInfo& CharsetTypeInfo() {
  // The named codes are scattered over one byte, so they are looked up in the list and not
  // counted: RUSSIAN_CHARSET gives 204, and 204 gives RUSSIAN_CHARSET.
  static const rtl::TTypeInfo info = IdentIntegerType("TFontCharset", 0, 255,
                                                      {{"ANSI_CHARSET", 0},
                                                       {"DEFAULT_CHARSET", 1},
                                                       {"SYMBOL_CHARSET", 2},
                                                       {"MAC_CHARSET", 77},
                                                       {"SHIFTJIS_CHARSET", 128},
                                                       {"HANGEUL_CHARSET", 129},
                                                       {"GB2312_CHARSET", 134},
                                                       {"CHINESEBIG5_CHARSET", 136},
                                                       {"GREEK_CHARSET", 161},
                                                       {"TURKISH_CHARSET", 162},
                                                       {"HEBREW_CHARSET", 177},
                                                       {"ARABIC_CHARSET", 178},
                                                       {"BALTIC_CHARSET", 186},
                                                       {"RUSSIAN_CHARSET", 204},
                                                       {"THAI_CHARSET", 222},
                                                       {"EASTEUROPE_CHARSET", 238},
                                                       {"OEM_CHARSET", 255}});
  return info;
}

// A plain colour keeps red in its lowest byte, then green, then blue, the reverse of the usual
// RRGGBB order; the top byte is ignored. So 0x00FF8000 gives red 0, green 128, blue 255. A system
// colour carries an index in its low byte instead, which picks a role of the palette.
QColor ColorToQColor(TColor c) {
  if (!IsSystemColor(c)) {
    const auto v = static_cast<uint32_t>(c);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
  }
  // Asked for on each call and not kept, so a changed desktop theme shows in the next colour
  // resolved.
  const QPalette palette = QGuiApplication::palette();
  switch (static_cast<uint32_t>(c) & 0xFFu) {
    case 5:
      return palette.color(QPalette::Base);
    case 7:
    case 8:
      return palette.color(QPalette::WindowText);
    case 13:
      return palette.color(QPalette::Highlight);
    case 14:
      return palette.color(QPalette::HighlightedText);
    case 16:
      return palette.color(QPalette::Dark);
    case 17:
      // Taken from the disabled group, so it matches the text Qt draws in a disabled widget.
      return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:
      return palette.color(QPalette::ButtonText);
    case 20:
      return palette.color(QPalette::Light);
    case 21:
      return palette.color(QPalette::Shadow);
    case 22:
      return palette.color(QPalette::Midlight);
    case 23:
      return palette.color(QPalette::ToolTipText);
    case 24:
      return palette.color(QPalette::ToolTipBase);
    default:
      // An index with no case of its own gets the plain window background.
      return palette.color(QPalette::Window);
  }
}

// Size is not stored because it is worked out from Height and loses precision: a Height of -14
// reads as Size 11, and setting Size 11 gives a Height of -15. Storing Height alone brings the
// exact value back.
const rtl::TClass& TFont::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TFont>("TFont", &rtl::TPersistent::StaticClass())
          .Property("Charset", &TFont::Charset, &TFont::SetCharset, {.Type = &CharsetTypeInfo()})
          .Property("Color", &TFont::Color, &TFont::SetColor, {.Type = &ColorTypeInfo()})
          .Property("Height", &TFont::Height, &TFont::SetHeight)
          .Property("Name", &TFont::Name, &TFont::SetName)
          .Property("Pitch", &TFont::Pitch, &TFont::SetPitch, rtl::DefaultValue(TFontPitch::fpDefault))
          .Property("Size", &TFont::Size, &TFont::SetSize, {.Stored = false})
          .Property("Style", &TFont::Style, &TFont::SetStyle)
          .Build();
  return cls;
}

// As in the setters below, an equal value returns before Changed, so setting what is already there
// causes no notice. The field is written first, so whatever Changed sets off reads the new value.
void TFont::SetCharset(TFontCharset v) {
  if (v == charset_) return;
  charset_ = v;
  Changed();
}
void TFont::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  Changed();
}
// The sign carries meaning: a negative height is the character height in pixels, a positive one is
// the height of the whole cell, and 0 leaves the desktop font's size. MakeQFont tells the three
// apart.
void TFont::SetHeight(int32_t v) {
  if (v == height_) return;
  height_ = v;
  Changed();
}
void TFont::SetName(std::string v) {
  if (v == name_) return;
  name_ = std::move(v);
  Changed();
}
void TFont::SetPitch(TFontPitch v) {
  if (v == pitch_) return;
  pitch_ = v;
  Changed();
}
void TFont::SetStyle(TFontStyles v) {
  if (v == style_) return;
  style_ = v;
  Changed();
}

// The sign is turned over, so the usual negative height gives a positive size: -13 gives 9.75,
// rounded to 10. A positive cell height gives a negative size: 16 gives -12.
int32_t TFont::Size() const {
  // At 96 pixels per inch a point is 4/3 pixels; rounded as the framework rounds.
  return static_cast<int32_t>(std::lround(-height_ * 72.0 / 96.0));
}

// Stores the size as a negative height: 10 points are 13.33 pixels, so Height becomes -13.
// SetHeight does the comparing and the notice, so a size that rounds to the present height changes
// nothing.
void TFont::SetSize(int32_t points) {
  SetHeight(-static_cast<int32_t>(std::lround(points * 96.0 / 72.0)));
}

void TFont::Assign(const rtl::TPersistent* Source) {
  const auto* other = dynamic_cast<const TFont*>(Source);
  // Reached for a null source as well as for one that is not a font; the base class decides what
  // to do with either.
  if (!other) {
    rtl::TPersistent::Assign(Source);
    return;
  }
  if (other == this) return;
  // The fields are copied directly and not through the setters, so the whole assignment gives one
  // notice and no one sees a half-copied font.
  charset_ = other->charset_;
  color_ = other->color_;
  height_ = other->height_;
  name_ = other->name_;
  pitch_ = other->pitch_;
  style_ = other->style_;
  Changed();
}

QFont TFont::ToQFont() const {
  // Every control of a form asks for the same font, often in a row: the last one made is kept.
  struct Made {
    // False until the first font is made, so the empty values below are never taken for a match.
    bool valid = false;
    std::string name;
    int32_t height = 0;
    TFontPitch pitch = TFontPitch::fpDefault;
    TFontStyles style;
    // The desktop font that the kept one was built on. It belongs to the key, since MakeQFont
    // leaves some of its settings in place.
    QFont desktop;
    QFont font;
  };
  // One for each thread, so the kept font needs no lock.
  thread_local Made last;
  QFont desktop = QApplication::font();
  // The key must name everything MakeQFont reads. Charset and colour are absent because it uses
  // neither; a field it starts to use has to be added here and below, or a stale font is returned.
  if (last.valid && last.height == height_ && last.pitch == pitch_ && last.style == style_ &&
      last.name == name_ && last.desktop == desktop)
    return last.font;
  last.font = MakeQFont(desktop);
  last.name = name_;
  last.height = height_;
  last.pitch = pitch_;
  last.style = style_;
  last.desktop = std::move(desktop);
  last.valid = true;
  return last.font;
}

// Takes the desktop font by value and changes the copy, so whatever is not set here stays as the
// desktop has it: the family when the name is empty, the size when the height is 0.
QFont TFont::MakeQFont(QFont font) const {
  const QString family = QString::fromStdString(name_);
  // A family the desktop lacks (a Windows font named by a stored form) falls back to the desktop's own
  // sans-serif font rather than to whatever fontconfig finds closest to the name. Stored forms are laid
  // out for the narrow Windows interface fonts, which run about 13% narrower than the common Linux sans
  // fonts at the same height, so the stand-in is narrowed by as much: captions then fit the room the
  // form gives them instead of running into the next control.
  if (!family.isEmpty() && HasFamily(family))
    font.setFamily(family);
  else if (!family.isEmpty())
    font.setStretch(kStandInStretch);
  // The hint only guides Qt's choice when the family itself cannot be matched, so a fixed-pitch
  // font is then replaced by another fixed-pitch one.
  font.setStyleHint(pitch_ == TFontPitch::fpFixed ? QFont::Monospace : QFont::SansSerif);
  // A height of -13 asks for 13 pixels directly. A cell height of 16 gives 16 * 4 / 5 = 12 in
  // whole numbers; a cell height of 1 would give 0, which Qt refuses as a pixel size, hence the
  // lower limit of 1.
  if (height_ < 0) {
    font.setPixelSize(-height_);
  } else if (height_ > 0) {
    // A cell height holds the internal leading too, about a fifth of it for the usual fonts.
    font.setPixelSize(std::max(1, height_ * 4 / 5));
  }
  // Each style is set either way, not just switched on, so a bold desktop font does not make a
  // plain TFont bold.
  font.setBold(style_.Contains(TFontStyle::fsBold));
  font.setItalic(style_.Contains(TFontStyle::fsItalic));
  font.setUnderline(style_.Contains(TFontStyle::fsUnderline));
  font.setStrikeOut(style_.Contains(TFontStyle::fsStrikeOut));
  return font;
}

}  // namespace quillon::vcl
