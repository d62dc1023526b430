/*
 * Implements the list box on a QListView whose model is the control's TItemStrings. Changes made
 * by code raise updating_ while they run, so a move of the current item seen at zero is taken as
 * the user's and leads through UserMoved to Click. Painting of owner-drawn items runs from the
 * delegate through PaintItemAt and PaintItem to DrawItem. Layout settings are stored first and
 * then applied to the view if there is one, and integral height is enforced in SetBounds.
 */
#include "quillon/vcl/list_box.h"

#include <QItemSelectionModel>
#include <QPainter>

#include "item_painter.h"
#include "item_strings.h"
#include "quillon/vcl/application.h"

namespace quillon::vcl {

// The list box's widget: tells the control when the user moves the current item.
class ListWidgetView final : public QListView {
 public:
  // Runs while the control's base class is still being constructed, so the pointer may be stored
  // here but not used.
  explicit ListWidgetView(TCustomListBox* control) : control_(control) {}

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QListView::currentChanged(current, previous);
    if (control_->updating_ == 0) CallGuarded(control_, [this] { control_->UserMoved(); });
  }

 private:
  TCustomListBox* control_;
};

const rtl::TClass& TCustomListBox::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TCustomListBox>("TCustomListBox", &TWinControl::StaticClass()).Build();
  return cls;
}

const rtl::TClass& TCustomListBox::PublishableProperties() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TCustomListBox>("TCustomListBox (publishable)", &TWinControl::PublishableProperties())
          .Property("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle,
                    rtl::DefaultValue(TBorderStyle::bsSingle))
          .Property("Columns", &TCustomListBox::Columns, &TCustomListBox::SetColumns,
                    rtl::DefaultValue(int32_t{0}))
          .Property("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect,
                    rtl::DefaultValue(true))
          .Property("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight,
                    rtl::DefaultValue(false))
          .Property("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect,
                    rtl::DefaultValue(false))
          .Property("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle,
                    rtl::DefaultValue(TListBoxStyle::lbStandard))
          .Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight)
          .Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems)
          .Build();
  return cls;
}

TCustomListBox::TCustomListBox(rtl::TComponent* AOwner)
    : TWinControl(AOwner, new ListWidgetView(this)),
      items_(std::make_unique<TItemStrings>()),
      canvas_(std::make_unique<TCanvas>()) {
  QListView* w = View();
  // A counter rather than a flag, because changes can nest: SetItemIndex or another update may
  // already hold it above zero.
  items_->OnUpdate = [this](bool before) { updating_ += before ? 1 : -1; };
  // Keeps any current item change caused by attaching the model from being reported as a click.
  ++updating_;
  w->setModel(items_->Model());
  --updating_;
  w->setItemDelegate(
      new OwnerDrawDelegate(w, {.owner_drawn = [this] { return OwnerDrawn(); },
                                .paint = [this](QPainter* p, const QRect& r, int row,
                                                TOwnerDrawState state) { PaintItemAt(p, r, row, state); },
                                .item_height = [this] { return item_height_; },
                                .item_width =
                                    [this](int view_width) {
                                      const int inner = View() ? View()->viewport()->width() : view_width;
                                      // Columns share the viewport width evenly: 300 pixels and 3
                                      // columns give 100 each, while 0 columns give the full 300.
                                      // The minimum of 1 keeps a very narrow view, such as 2
                                      // pixels for 3 columns, from yielding zero width.
                                      return columns_ > 0 ? std::max(1, inner / columns_) : inner;
                                    }}));
  // Qt may then measure one item and use its size for the rest, which holds because item_height_
  // and the column width are the same for every row.
  w->setUniformItemSizes(true);
  w->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ApplySelectionMode();
  SetColor(clWindow);
  SetBounds(0, 0, 121, 97);
  InitTabStop(true);
  WatchInput(w);
  WatchInput(w->viewport());
}

TCustomListBox::~TCustomListBox() {
  // The callback captures this control, so it is removed before the members are torn down.
  items_->OnUpdate = nullptr;
}

rtl::TStrings* TCustomListBox::Items() const {
  return items_.get();
}

void TCustomListBox::SetItems(rtl::TStrings* v) {
  items_->Assign(v);
}

int32_t TCustomListBox::ItemIndex() const {
  // The result is -1 when there is no view, no current item, or, in single selection, a current
  // item that is not selected.
  if (!View()) return -1;
  const QModelIndex current = View()->currentIndex();
  if (!current.isValid()) return -1;
  // Without MultiSelect the focused item counts only while it is selected.
  if (!multi_select_ && !View()->selectionModel()->isSelected(current)) return -1;
  return current.row();
}

void TCustomListBox::SetItemIndex(int32_t v) {
  QListView* w = View();
  if (!w) return;
  ++updating_;
  if (v < 0 || v >= items_->Count()) {
    // Clears the current item as well as the selection, so ItemIndex returns -1 afterwards. Any
    // index out of range ends here, not in an error.
    w->selectionModel()->clear();
  } else {
    const QModelIndex index = items_->Model()->index(v, 0);
    // Replaces the whole selection, in multiple selection too, so that the new item is both
    // current and the only one selected.
    w->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    w->scrollTo(index);
  }
  --updating_;
}

bool TCustomListBox::Selected(int32_t index) const {
  if (!View() || index < 0 || index >= items_->Count()) return false;
  return View()->selectionModel()->isSelected(items_->Model()->index(index, 0));
}

int32_t TCustomListBox::SelCount() const {
  // The model has a single column, so each selected item is one selected row.
  return View() ? static_cast<int32_t>(View()->selectionModel()->selectedRows().size()) : 0;
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
  style_ = v;
  if (View()) View()->doItemsLayout();
}

void TCustomListBox::SetItemHeight(int32_t v) {
  // Zero and negative heights are ignored and the previous value stays, which keeps the division
  // in SetBounds valid.
  if (v <= 0) return;
  item_height_ = v;
  if (View()) View()->doItemsLayout();
  // The present height may no longer hold whole rows of the new size, so it is passed through the
  // rounding in SetBounds again.
  if (integral_height_) SetBounds(Left(), Top(), Width(), Height());
}

void TCustomListBox::SetColumns(int32_t v) {
  columns_ = std::max(0, v);
  QListView* w = View();
  if (!w) return;
  w->setFlow(QListView::TopToBottom);
  w->setWrapping(columns_ > 0);
  // Column width is derived from the viewport width, so with columns the items must be laid out
  // again on each resize; Adjust makes Qt do that.
  w->setResizeMode(columns_ > 0 ? QListView::Adjust : QListView::Fixed);
  w->doItemsLayout();
}

void TCustomListBox::SetMultiSelect(bool v) {
  multi_select_ = v;
  ApplySelectionMode();
}

void TCustomListBox::SetExtendedSelect(bool v) {
  extended_select_ = v;
  ApplySelectionMode();
}

void TCustomListBox::ApplySelectionMode() {
  if (!View()) return;
  // ExtendedSelect matters only together with MultiSelect: without the latter the view stays in
  // single selection, and the stored value takes effect once MultiSelect is turned on.
  View()->setSelectionMode(!multi_select_     ? QAbstractItemView::SingleSelection
                           : extended_select_ ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::MultiSelection);
}

void TCustomListBox::SetIntegralHeight(bool v) {
  integral_height_ = v;
  // Turning the option on trims the present height to whole rows; turning it off passes the height
  // on as it is and does not bring back an earlier one.
  SetBounds(Left(), Top(), Width(), Height());
}

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
  border_style_ = v;
  if (View()) View()->setFrameShape(v == TBorderStyle::bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
  if (integral_height_) SetBounds(Left(), Top(), Width(), Height());
}

// With integral height, rounds the height down to whole rows plus the frame, but never below one
// row. With a frame width of 1 and items of 16, a height of 97 gives a frame of 2, 95 / 16 = 5
// rows and a height of 82. A height of 10 gives 0 rows, raised to 1, and so 18. Passing 82 in
// again yields 82, so repeated calls are stable.
void TCustomListBox::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  if (integral_height_ && item_height_ > 0 && View()) {
    const int frame = 2 * View()->frameWidth();
    const int rows = std::max(1, (AHeight - frame) / item_height_);
    AHeight = frame + rows * item_height_;
  }
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomListBox::DrawItem(int32_t Index, TRect Rect, TOwnerDrawState State) {
  (void)State;
  // PaintItem has already put the state into the brush and font, so State is not needed here. The
  // background is filled before the index check, so a row without a line still gets painted.
  canvas_->FillRect(Rect);
  if (Index < 0 || Index >= items_->Count()) return;
  TRect text = Rect;
  text.Left += 2;
  const std::string& s = items_->Strings(Index);
  // DT_NOPREFIX shows an ampersand in a line as it is instead of underlining the next character.
  DrawText(canvas_->Handle(), s.c_str(), static_cast<int32_t>(s.size()), &text,
           DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void TCustomListBox::UserMoved() {
  Click();
}

void TCustomListBox::PaintItemAt(QPainter* painter, const QRect& rect, int row, TOwnerDrawState state) {
  CallGuarded(this, [&] {
    PaintItem(*this, *canvas_, painter, state, [&] {
      // The right and bottom edges are computed from the size because QRect::right() is left +
      // width - 1: a rectangle at 0 with width 100 has right() 99, while the TRect gets 100.
      DrawItem(row, TRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()},
               state);
    });
  });
}

}  // namespace quillon::vcl
