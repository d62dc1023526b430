// The framework's combo box and list box: items that select nothing until told, events only
// for what the user does, DrawItem on a canvas set up for the item's state, messages through
// WndProc, and the window made once, and again on request.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include "quillon/vcl/combo_box.h"
#include "quillon/vcl/list_box.h"

namespace quillon::vcl {
namespace {

// Records what DrawItem found on the canvas, and the messages and windows the control had.
template <class Base>
class Probe : public Base {
 public:
  explicit Probe(rtl::TComponent* owner) : Base(owner) {}
  struct Drawn {
    int32_t index;
    TOwnerDrawState state;
    TColor brush, text;
  };
  std::vector<Drawn> drawn;
  std::vector<uint32_t> messages;
  int windows = 0, font_changes = 0;

  // Noted before it is passed on, so a message that sets off others stands ahead of them in the
  // list.
  void WndProc(TMessage& m) override {
    messages.push_back(m.Msg);
    Base::WndProc(m);
  }

 protected:
  // The colours are read before Base::DrawItem runs, so they are what the control set up and not
  // what the base drawing may leave behind.
  void DrawItem(int32_t Index, TRect Rect, TOwnerDrawState State) override {
    drawn.push_back({Index, State, this->Canvas()->Brush()->Color(), this->Canvas()->Font()->Color()});
    Base::DrawItem(Index, Rect, State);
  }
  // Only counts: the base is not called, so whatever it would do when the window is made is
  // skipped here, as it is for the font change below.
  void CreateWnd() override { ++windows; }
  void CMFontChanged(TMessage&) override { ++font_changes; }
};

TEST(ComboBox, ItemsSelectNothingAndOnlyTheUsersChoiceRaisesOnChange) {
  Probe<TCustomComboBox> combo(nullptr);
  int changes = 0;
  combo.SetOnChange([&](rtl::TObject*) { ++changes; });
  combo.Items()->Add("one");
  combo.Items()->Add("two");
  EXPECT_EQ(combo.ItemIndex(), -1);
  combo.SetItemIndex(1);
  EXPECT_EQ(combo.ItemIndex(), 1);
  // Past the two items, so the selection is dropped rather than kept at 1 or moved to the last
  // item.
  combo.SetItemIndex(7);
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(changes, 0);
  // Moving the index alone must stay silent. Qt emits activated only for a user's choice, so the
  // test emits it by hand, and changes ends at 1, not 2.
  combo.ComboBoxWidget()->setCurrentIndex(0);
  emit combo.ComboBoxWidget()->activated(0);
  EXPECT_EQ(changes, 1);
  combo.Items()->Clear();
  EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST(ComboBox, OwnerDrawnItemsFindTheCanvasSetUpForTheirState) {
  Probe<TCustomComboBox> combo(nullptr);
  combo.SetStyle(TComboBoxStyle::csOwnerDrawFixed);
  combo.SetItemHeight(20);
  combo.SetColor(clYellow);
  combo.Font()->SetColor(clNavy);
  for (const char* s : {"a", "b", "c"}) combo.Items()->Add(s);
  combo.SetItemIndex(1);
  combo.SetBounds(0, 0, 150, 24);
  // grab paints into a pixmap at once, so DrawItem has run by the next line without an event loop.
  combo.Widget()->grab();
  ASSERT_FALSE(combo.drawn.empty()) << "the closed box paints its item through DrawItem";
  EXPECT_EQ(combo.drawn.back().index, 1);
  EXPECT_TRUE(combo.drawn.back().state.Contains(TOwnerDrawStateFlag::odComboBoxEdit));
  combo.drawn.clear();
  combo.SetDroppedDown(true);
  QAbstractItemView* view = combo.ComboBoxWidget()->view();
  // Row 2 becomes the only selected row, so one paint of the list shows both a selected item and
  // plain ones.
  view->selectionModel()->setCurrentIndex(view->model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
  view->viewport()->grab();
  combo.SetDroppedDown(false);
  // Without these two flags the loop would also pass if nothing had been drawn, or if all items
  // had the same state.
  bool saw_selected = false, saw_plain = false;
  for (const auto& d : combo.drawn) {
    if (d.state.Contains(TOwnerDrawStateFlag::odSelected)) {
      saw_selected = true;
      EXPECT_EQ(d.brush, clHighlight);
      EXPECT_EQ(d.text, clHighlightText);
    } else {
      saw_plain = true;
      EXPECT_EQ(d.brush, clYellow) << "the control's colour";
      EXPECT_EQ(d.text, clNavy) << "and its font's";
    }
  }
  EXPECT_TRUE(saw_selected) << combo.drawn.size();
  EXPECT_TRUE(saw_plain);
  EXPECT_EQ(view->sizeHintForRow(0), 20) << "every item as high as ItemHeight";
}

TEST(ListBox, SelectionByProgramRaisesNothingAndTheUsersRaisesOnClick) {
  Probe<TCustomListBox> list(nullptr);
  int clicks = 0;
  list.SetOnClick([&](rtl::TObject*) { ++clicks; });
  for (const char* s : {"a", "b", "c"}) list.Items()->Add(s);
  EXPECT_EQ(list.ItemIndex(), -1);
  list.SetItemIndex(2);
  EXPECT_EQ(list.ItemIndex(), 2);
  // Item 2 is still selected here, so losing the selection with the items must not count as a
  // click either.
  list.Items()->Clear();
  list.Items()->Add("x");
  EXPECT_EQ(clicks, 0);
  QListView* view = list.ListWidget();
  // Changed in the view itself and not through SetItemIndex, which makes it count as the user's
  // choice.
  view->selectionModel()->setCurrentIndex(view->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(list.ItemIndex(), 0);
}

TEST(ListBox, ItsSwitchesReachTheView) {
  Probe<TCustomListBox> list(nullptr);
  list.SetMultiSelect(true);
  EXPECT_EQ(list.ListWidget()->selectionMode(), QAbstractItemView::ExtendedSelection);
  // Extended selection was on without being asked for, as the check above shows; only switching it
  // off gives MultiSelection.
  list.SetExtendedSelect(false);
  EXPECT_EQ(list.ListWidget()->selectionMode(), QAbstractItemView::MultiSelection);
  list.SetColumns(3);
  EXPECT_TRUE(list.ListWidget()->isWrapping());
  list.SetBorderStyle(TBorderStyle::bsNone);
  EXPECT_EQ(list.ListWidget()->frameShape(), QFrame::NoFrame);
  list.SetStyle(TListBoxStyle::lbOwnerDrawFixed);
  list.SetItemHeight(15);
  list.SetIntegralHeight(true);
  // 100 is not a multiple of 15 (6 * 15 = 90, 10 left over), so the check can pass only if the
  // control adjusts the height it is given.
  list.SetBounds(0, 0, 100, 100);
  EXPECT_EQ(list.Height() % 15, 0) << "whole items only, without a frame";
}

TEST(Controls, MessagesGoThroughWndProcAndTheWindowIsMadeOnceThenOnRequest) {
  Probe<TCustomListBox> list(nullptr);
  EXPECT_FALSE(list.HandleAllocated());
  list.HandleNeeded();
  // The second call finds the window already made, so the count stays at 1 until RecreateWnd asks
  // for another.
  list.HandleNeeded();
  EXPECT_EQ(list.windows, 1);
  list.RecreateWnd();
  EXPECT_EQ(list.windows, 2);
  // Cleared so that the exact comparison below sees only what the font change sends.
  list.messages.clear();
  list.Font()->SetHeight(-17);
  EXPECT_EQ(list.messages, std::vector<uint32_t>{CM_FONTCHANGED});
  EXPECT_EQ(list.font_changes, 1);
  EXPECT_EQ(list.Perform(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED), 0);
  EXPECT_EQ(list.messages.back(), WM_DEVICECHANGE);
}

}  // namespace
}  // namespace quillon::vcl
