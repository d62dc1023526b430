/*
 * Joins a combo box control to a QComboBox. The widget shows the model of the control's string
 * list directly, and the control remembers the index it wants beside Qt's current one, so that the
 * selection can be put back after the list changes. A user's choice travels from Qt's activated
 * signal through UserChose to Click and Change; an index set in code does not take that path.
 * Owner-drawn items, in the field as well as in the list, meet in PaintItemAt, which prepares the
 * canvas and calls DrawItem.
 */
#include "quillon/vcl/combo_box.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "item_painter.h"
#include "item_strings.h"
#include "quillon/vcl/application.h"

namespace quillon::vcl {

// The combo box's widget: asks the control before its list drops down, and paints the item
// in its field through the control when the style is owner-drawn.
class ComboWidget final : public QComboBox {
 public:
  explicit ComboWidget(TCustomComboBox* control) : control_(control) {}

  void showPopup() override {
    // The control may rebuild its items here, before the list shows them.
    CallGuarded(control_, [this] { control_->DropDown(); });
    QComboBox::showPopup();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!control_->OwnerDrawn()) {
      QComboBox::paintEvent(event);
      return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // With text and icon emptied, the style draws only the frame and the arrow; the item itself is
    // painted into the edit field further down.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // With nothing selected the field stays empty and the control is not asked to paint.
    if (currentIndex() < 0) return;
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // odComboBoxEdit lets a drawing handler tell the closed field from a row of the list.
    TOwnerDrawState state{TOwnerDrawStateFlag::odComboBoxEdit};
    if (hasFocus()) {
      state.Include(TOwnerDrawStateFlag::odSelected);
      state.Include(TOwnerDrawStateFlag::odFocused);
    }
    if (!isEnabled()) state.Include(TOwnerDrawStateFlag::odDisabled);
    control_->PaintItemAt(&painter, field, currentIndex(), state);
  }

 private:
  TCustomComboBox* control_;
};

const rtl::TClass& TCustomComboBox::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TCustomComboBox>("TCustomComboBox", &TWinControl::StaticClass()).Build();
  return cls;
}

// A second class record beside StaticClass, which itself lists no properties. The default given
// for Style has to agree with the style that the constructor sets.
const rtl::TClass& TCustomComboBox::PublishableProperties() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TCustomComboBox>("TCustomComboBox (publishable)",
                                         &TWinControl::PublishableProperties())
          .Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle,
                    rtl::DefaultValue(TComboBoxStyle::csDropDown))
          .Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount,
                    rtl::DefaultValue(int32_t{8}))
          .Property("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight)
          .Property("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems)
          .Event("OnChange", &TCustomComboBox::OnChange, &TCustomComboBox::SetOnChange)
          .Event("OnDropDown", &TCustomComboBox::OnDropDown, &TCustomComboBox::SetOnDropDown)
          .Build();
  return cls;
}

TCustomComboBox::TCustomComboBox(rtl::TComponent* AOwner)
    : TWinControl(AOwner, new ComboWidget(this)),
      items_(std::make_unique<TItemStrings>()),
      canvas_(std::make_unique<TCanvas>()) {
  QComboBox* w = Combo();
  w->setModel(items_->Model());
  // The delegate asks the control through these callbacks whenever it needs an answer, so a later
  // change of style or item height needs no new delegate.
  w->setItemDelegate(
      new OwnerDrawDelegate(w, {.owner_drawn = [this] { return OwnerDrawn(); },
                                .paint = [this](QPainter* p, const QRect& r, int row,
                                                TOwnerDrawState state) { PaintItemAt(p, r, row, state); },
                                .item_height = [this] { return item_height_; },
                                .item_width = nullptr}));
  w->setMaxVisibleItems(drop_down_count_);
  // Runs with true before the list changes and with false afterwards; the two must come in pairs
  // for updating_ to return to its old value.
  items_->OnUpdate = [this](bool before) {
    if (before) {
      ++updating_;
      return;
    }
    --updating_;
    // A combo box of Qt selects the first item that comes into an empty list; the framework's
    // selects nothing until told.
    if (wanted_index_ >= items_->Count()) wanted_index_ = -1;
    // With wanted_index_ -1, a first item makes Qt select row 0 and this sets -1 again. With
    // wanted_index_ 3 and a list cut to 2 items, the line above has already turned it into -1.
    if (Combo() && Combo()->currentIndex() != wanted_index_) Combo()->setCurrentIndex(wanted_index_);
  };
  // Qt emits activated for a choice made by the user, even of the item already selected, and not
  // for setCurrentIndex, so the assignments in this class do not come back as choices.
  QObject::connect(w, &QComboBox::activated, w, [this](int) { CallGuarded(this, [this] { UserChose(); }); });
  SetStyle(TComboBoxStyle::csDropDown);
  SetColor(clWindow);
  SetBounds(0, 0, 145, 21);
  InitTabStop(true);
  WatchInput(w);
}

TCustomComboBox::~TCustomComboBox() {
  // The callback captures this and uses the widget, so it is detached before the teardown goes on.
  items_->OnUpdate = nullptr;
}

rtl::TStrings* TCustomComboBox::Items() const {
  return items_.get();
}

// The contents are assigned and items_ itself stays, because the widget keeps showing that list's
// model.
void TCustomComboBox::SetItems(rtl::TStrings* v) {
  items_->Assign(v);
}

int32_t TCustomComboBox::ItemIndex() const {
  return Combo() ? Combo()->currentIndex() : wanted_index_;
}

void TCustomComboBox::SetItemIndex(int32_t v) {
  // An index outside the list clears the selection instead of raising an error: with 3 items, both
  // 3 and -7 become -1.
  if (v < 0 || v >= items_->Count()) v = -1;
  wanted_index_ = v;
  if (Combo()) Combo()->setCurrentIndex(v);
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
  style_ = v;
  if (auto* w = Combo()) {
    w->setEditable(v == TComboBoxStyle::csDropDown || v == TComboBoxStyle::csSimple);
    // Whether items are owner-drawn depends on the style, and so may the row heights, hence the
    // new layout of the list as well as the repaint.
    w->view()->doItemsLayout();
    w->update();
  }
}

void TCustomComboBox::SetItemHeight(int32_t v) {
  if (v <= 0) return;
  item_height_ = v;
  if (auto* w = Combo()) {
    w->view()->doItemsLayout();
    w->update();
  }
}

void TCustomComboBox::SetDropDownCount(int32_t v) {
  drop_down_count_ = v;
  // The value is stored as given, but Qt gets at least 1: setting 0 stores 0 and shows one row.
  if (auto* w = Combo()) w->setMaxVisibleItems(std::max(1, v));
}

bool TCustomComboBox::DroppedDown() const {
  return Combo() && Combo()->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool v) {
  if (!ComboBoxWidget() || v == DroppedDown()) return;  // placed in its window to drop down
  if (v)
    Combo()->showPopup();
  else
    Combo()->hidePopup();
}

// Default painting of an item. The background is filled even for an index outside the list, which
// then gets no text. DT_NOPREFIX keeps ampersands in an item visible, and the count passed is the
// string's length in bytes.
void TCustomComboBox::DrawItem(int32_t Index, TRect Rect, TOwnerDrawState State) {
  (void)State;
  canvas_->FillRect(Rect);
  if (Index < 0 || Index >= items_->Count()) return;
  TRect text = Rect;
  text.Left += 2;
  const std::string& s = items_->Strings(Index);
  DrawText(canvas_->Handle(), s.c_str(), static_cast<int32_t>(s.size()), &text,
           DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void TCustomComboBox::DropDown() {
  CallEvent(on_drop_down_);
}

void TCustomComboBox::Change() {
  CallEvent(on_change_);
}

void TCustomComboBox::UserChose() {
  // Recorded before the handlers run: if Click or Change alters the items, the update callback
  // restores the index the user chose and not the earlier one.
  wanted_index_ = ItemIndex();
  Click();
  Change();
}

// Turns Qt's rectangle into one with exclusive edges: left 2 and width 100 give Right 102, whereas
// QRect::right() would be 101 and lose a pixel column.
void TCustomComboBox::PaintItemAt(QPainter* painter, const QRect& rect, int row, TOwnerDrawState state) {
  CallGuarded(this, [&] {
    PaintItem(*this, *canvas_, painter, state, [&] {
      DrawItem(row, TRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()},
               state);
    });
  });
}

}  // namespace quillon::vcl
