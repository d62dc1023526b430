// The framework's list box over QListView: a list of items, one or several selected, in one
// column or several. The owner-drawn styles paint every item through DrawItem on a canvas
// set up for the item's state.
#pragma once

#include <QListView>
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

enum class TListBoxStyle : uint8_t { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
enum class TBorderStyle : uint8_t { bsNone, bsSingle };

class QUILLON_VCL_EXPORT TCustomListBox : public TWinControl {
  QUILLON_CLASS(TCustomListBox)

 public:
  explicit TCustomListBox(rtl::TComponent* AOwner);
  ~TCustomListBox() override;
  QListView* ListWidget() const { return static_cast<QListView*>(Widget()); }

  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle v);
  rtl::TStrings* Items() const;
  void SetItems(rtl::TStrings* v);
  // The item that has the focus (the selected one without MultiSelect), -1 for none;
  // setting it selects that item alone. An index outside the items selects none.
  int32_t ItemIndex() const;
  void SetItemIndex(int32_t v);
  // Whether item `index` is selected.
  bool Selected(int32_t index) const;
  int32_t SelCount() const;
  int32_t ItemHeight() const { return item_height_; }
  void SetItemHeight(int32_t v);
  // 0: one column that scrolls down; n: n columns side by side that scroll across.
  int32_t Columns() const { return columns_; }
  void SetColumns(int32_t v);
  // Several items may be selected; with ExtendedSelect (the default) by Shift and Ctrl
  // clicks, without it by a click on each.
  bool MultiSelect() const { return multi_select_; }
  void SetMultiSelect(bool v);
  bool ExtendedSelect() const { return extended_select_; }
  void SetExtendedSelect(bool v);
  // The height is cut to whole items.
  bool IntegralHeight() const { return integral_height_; }
  void SetIntegralHeight(bool v);
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle v);
  TCanvas* Canvas() const { return canvas_.get(); }

  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;

  static const rtl::TClass& PublishableProperties();

 protected:
  // Paints item `Index` into `Rect` of Canvas, which is set up for `State`. The base fills
  // the rectangle and writes the item's text.
  virtual void DrawItem(int32_t Index, TRect Rect, TOwnerDrawState State);

 private:
  friend class ListWidgetView;
  // The view as it stands, made with the control; ListWidget also places it in its window.
  QListView* View() const { return static_cast<QListView*>(ExistingWidget()); }
  bool OwnerDrawn() const { return style_ != TListBoxStyle::lbStandard; }
  void PaintItemAt(QPainter* painter, const QRect& rect, int row, TOwnerDrawState state);
  void ApplySelectionMode();
  void UserMoved();

  TListBoxStyle style_ = TListBoxStyle::lbStandard;
  std::unique_ptr<TItemStrings> items_;
  std::unique_ptr<TCanvas> canvas_;
  int32_t item_height_ = 16;
  int32_t columns_ = 0;
  bool multi_select_ = false;
  bool extended_select_ = true;
  bool integral_height_ = false;
  TBorderStyle border_style_ = TBorderStyle::bsSingle;
  int updating_ = 0;
};

}  // namespace quillon::vcl

template <>
struct quillon::rtl::EnumNames<quillon::vcl::TListBoxStyle> {
  static constexpr std::string_view TypeName = "TListBoxStyle";
  static constexpr std::array<std::string_view, 3> Names = {"lbStandard", "lbOwnerDrawFixed",
                                                            "lbOwnerDrawVariable"};
};
template <>
struct quillon::rtl::EnumNames<quillon::vcl::TBorderStyle> {
  static constexpr std::string_view TypeName = "TBorderStyle";
  static constexpr std::array<std::string_view, 2> Names = {"bsNone", "bsSingle"};
};
