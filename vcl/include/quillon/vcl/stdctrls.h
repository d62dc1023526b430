// The standard controls: label, push button, edit box and group box.
#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <memory>
#include <string_view>

#include "quillon/vcl/controls.h"
#include "quillon/vcl_export.h"

namespace quillon::vcl {

// How a label's text stands across and down its rectangle; the ordinals are the framework's.
enum class TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };

// A text, painted by its parent (a graphic control). With AutoSize (the default) it takes the width and
// height of its caption in its font whenever the caption or the font changes (with WordWrap, it keeps
// its width and takes the height of the wrapped lines; right-justified, it keeps its right edge).
// With ShowAccelChar (the default) "&x" underlines x and "&&" is one "&"; the key Alt+x then puts the
// focus on FocusControl, when the label names one. It fills its rectangle with its Color unless
// Transparent; the desktop's own colours (a label's default, which follows its parent's) leave the
// parent's face showing as it is.
class QUILLON_VCL_EXPORT TLabel : public TGraphicControl {
  QUILLON_CLASS(TLabel)

 public:
  explicit TLabel(rtl::TComponent* AOwner);
  ~TLabel() override;

  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout v);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool ShowAccelChar() const { return show_accel_char_; }
  void SetShowAccelChar(bool v);
  // The windowed control that the caption's accelerator focuses (a reference, not owned); nullptr once
  // it is no longer one of the label's owner's components (it was freed).
  TWinControl* FocusControl() const;
  void SetFocusControl(TWinControl* v);

 protected:
  void Paint(QPainter& painter, const QWidget& surface) override;
  void SurfaceChanged(QWidget* surface) override;
  void TextChanged() override;
  void AdjustSize() override;

 private:
  // The text flags of the caption as painted and measured, beside the alignment.
  int TextFlags() const;
  // Makes the accelerator's shortcut anew on the parent's widget, or none.
  void ApplyAccelerator();
  void Accelerated();

  bool auto_size_ = true;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TTextLayout layout_ = TTextLayout::tlTop;
  bool word_wrap_ = false;
  bool transparent_ = false;
  bool show_accel_char_ = true;
  struct FocusLink;
  std::unique_ptr<FocusLink> focus_;  // only for a label that names a FocusControl
};

// A push button; pressing it (mouse or keyboard) runs OnClick.
class QUILLON_VCL_EXPORT TButton : public TWinControl {
  QUILLON_CLASS(TButton)

 public:
  explicit TButton(rtl::TComponent* AOwner);
  QPushButton* ButtonWidget() const { return static_cast<QPushButton*>(Widget()); }

 protected:
  QWidget* CreateWidget() override;
  void TextChanged() override;
};

// A one-line edit box. Text follows what the user types; OnChange runs after every change of it.
class QUILLON_VCL_EXPORT TEdit : public TWinControl {
  QUILLON_CLASS(TEdit)

 public:
  explicit TEdit(rtl::TComponent* AOwner);
  QLineEdit* EditWidget() const { return static_cast<QLineEdit*>(Widget()); }

  const rtl::TNotifyEvent& OnChange() const { return on_change_; }
  void SetOnChange(rtl::TNotifyEvent e) { on_change_ = std::move(e); }

 protected:
  QWidget* CreateWidget() override;
  void TextChanged() override;

 private:
  rtl::TNotifyEvent on_change_;
  bool from_widget_ = false;
};

// A frame with a caption on its upper edge that groups other controls.
class QUILLON_VCL_EXPORT TGroupBox : public TWinControl {
  QUILLON_CLASS(TGroupBox)

 public:
  explicit TGroupBox(rtl::TComponent* AOwner);
  QGroupBox* GroupBoxWidget() const { return static_cast<QGroupBox*>(Widget()); }

 protected:
  QWidget* CreateWidget() override;
  void TextChanged() override;
  TBounds AlignArea() const override;
};

}  // namespace quillon::vcl

template <>
struct quillon::rtl::EnumNames<quillon::vcl::TAlignment> {
  static constexpr std::string_view TypeName = "TAlignment";
  static constexpr std::array<std::string_view, 3> Names = {"taLeftJustify", "taRightJustify", "taCenter"};
};
template <>
struct quillon::rtl::EnumNames<quillon::vcl::TTextLayout> {
  static constexpr std::string_view TypeName = "TTextLayout";
  static constexpr std::array<std::string_view, 3> Names = {"tlTop", "tlCenter", "tlBottom"};
};
