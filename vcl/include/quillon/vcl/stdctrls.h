// The standard controls: label, push button, edit box and group box.
#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "quillon/vcl/controls.h"
#include "quillon/vcl_export.h"

namespace quillon::vcl {

// A line of text, painted by its parent (a graphic control). With AutoSize (the default) it takes the
// width and height of its caption in its font whenever the caption or the font changes.
class QUILLON_VCL_EXPORT TLabel : public TGraphicControl {
  QUILLON_CLASS(TLabel)

 public:
  explicit TLabel(rtl::TComponent* AOwner);

  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool v);

 protected:
  void Paint(QPainter& painter, const QWidget& surface) override;
  void TextChanged() override;
  void AdjustSize() override;

 private:
  bool auto_size_ = true;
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
