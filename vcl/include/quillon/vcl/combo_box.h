// The framework's combo box over QComboBox: a list of items that drops down, of which one
// shows in the box. The owner-drawn styles paint every item, in the list and in the box,
// through DrawItem on a canvas set up for the item's state.
#pragma once

#include <QComboBox>
#include <array>
#include <memory>
#include <string_view>

#include "quillon/rtl/strings.h"
#include "quillon/vcl/canvas.h"
#include "quillon/vcl/controls.h"
#include "quillon/vcl/owner_draw.h"
#include "quillon/vcl_export.h"

namespace quillon::vcl {

class TItemStrings;

enum class TComboBoxStyle : uint8_t {
  csDropDown,
  csSimple,
  csDropDownList,
  csOwnerDrawFixed,
  csOwnerDrawVariable
};

class QUILLON_VCL_EXPORT TCustomComboBox : public TWinControl {
  QUILLON_CLASS(TCustomComboBox)

 public:
  explicit TCustomComboBox(rtl::TComponent* AOwner);
  ~TCustomComboBox() override;
  QComboBox* ComboBoxWidget() const { return static_cast<QComboBox*>(Widget()); }

  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle v);
  // The items. Adding items selects none; the program or the user does.
  rtl::TStrings* Items() const;
  void SetItems(rtl::TStrings* v);
  // The selected item, -1 for none; an index outside the items selects none.
  int32_t ItemIndex() const;
  void SetItemIndex(int32_t v);
  // The height of every item of the owner-drawn styles, in pixels.
  int32_t ItemHeight() const { return item_height_; }
  void SetItemHeight(int32_t v);
  // How many items the dropped-down list shows before it scrolls.
  int32_t DropDownCount() const { return drop_down_count_; }
  void SetDropDownCount(int32_t v);
  bool DroppedDown() const;
  void SetDroppedDown(bool v);
  TCanvas* Canvas() const { return canvas_.get(); }

  const rtl::TNotifyEvent& OnChange() const { return on_change_; }
  void SetOnChange(rtl::TNotifyEvent e) { on_change_ = std::move(e); }
  const rtl::TNotifyEvent& OnDropDown() const { return on_drop_down_; }
  void SetOnDropDown(rtl::TNotifyEvent e) { on_drop_down_ = std::move(e); }

  static const rtl::TClass& PublishableProperties();

 protected:
  // Paints item `Index` into `Rect` of Canvas, which is set up for `State`. The base fills
  // the rectangle and writes the item's text.
  virtual void DrawItem(int32_t Index, TRect Rect, TOwnerDrawState State);
  // The list is about to drop down; the base raises OnDropDown.
  virtual void DropDown();
  // The user chose an item; the base raises OnChange.
  virtual void Change();

 private:
  friend class ComboWidget;
  // The combo box as it stands, made with the control; ComboBoxWidget also places it in its window.
  QComboBox* Combo() const { return static_cast<QComboBox*>(ExistingWidget()); }
  bool OwnerDrawn() const {
    return style_ == TComboBoxStyle::csOwnerDrawFixed || style_ == TComboBoxStyle::csOwnerDrawVariable;
  }
  void PaintItemAt(QPainter* painter, const QRect& rect, int row, TOwnerDrawState state);
  void UserChose();

  TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
  std::unique_ptr<TItemStrings> items_;
  std::unique_ptr<TCanvas> canvas_;
  int32_t item_height_ = 16;
  int32_t drop_down_count_ = 8;
  int32_t wanted_index_ = -1;  // what the program selected, kept across the view's own moves
  int updating_ = 0;
  rtl::TNotifyEvent on_change_;
  rtl::TNotifyEvent on_drop_down_;
};

}  // namespace quillon::vcl

template <>
struct quillon::rtl::EnumNames<quillon::vcl::TComboBoxStyle> {
  static constexpr std::string_view TypeName = "TComboBoxStyle";
  static constexpr std::array<std::string_view, 5> Names = {"csDropDown", "csSimple", "csDropDownList",
                                                            "csOwnerDrawFixed", "csOwnerDrawVariable"};
};
