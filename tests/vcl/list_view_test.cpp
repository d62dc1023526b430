// The report list view: rows held compactly, shown by the view, selected and clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "quillon/rtl/exceptions.h"
#include "quillon/vcl/application.h"
#include "quillon/vcl/comctrls.h"
#include "quillon/vcl/forms.h"

namespace quillon::vcl {
namespace {

class ListViewTest : public testing::Test {
 protected:
  ListViewTest() : list_(new TListView(&form_)) {
    list_->SetParent(&form_);
    list_->SetAlign(TAlign::alClient);
    list_->SetViewStyle(TViewStyle::vsReport);
    for (const char* caption : {"Name", "FullName", "Size"}) list_->Columns()->Add()->SetCaption(caption);
  }
  void AddRows(int n) {
    for (int i = 0; i < n; ++i) {
      TListItem row = list_->Items()->Add();
      row.SetCaption("file" + std::to_string(i));
      row.SubItems().Add("/tmp/file" + std::to_string(i));
      row.SubItems().Add(std::to_string(i * 10));
    }
  }
  TForm form_{nullptr};
  TListView* list_;
};

TEST_F(ListViewTest, RowsHoldCaptionAndSubItems) {
  AddRows(3);
  ASSERT_EQ(list_->Items()->Count(), 3);
  TListItem row = list_->Items()->Item(1);
  EXPECT_EQ(row.Caption(), "file1");
  ASSERT_EQ(row.SubItems().Count(), 2);
  EXPECT_EQ(row.SubItems()[0], "/tmp/file1");
  EXPECT_EQ(row.SubItems()[1], "10");

  // Sub-items without a caption still start at column 1.
  TListItem bare = list_->Items()->Add();
  bare.SubItems().Add("only");
  EXPECT_EQ(bare.Caption(), "");
  EXPECT_EQ(bare.SubItems()[0], "only");

  row.SubItems().Insert(0, "first");
  row.SubItems().Put(2, "changed");
  EXPECT_EQ(row.SubItems()[0], "first");
  EXPECT_EQ(row.SubItems()[1], "/tmp/file1");
  EXPECT_EQ(row.SubItems()[2], "changed");
  row.SubItems().Delete(0);
  EXPECT_EQ(row.SubItems()[0], "/tmp/file1");
  EXPECT_EQ(row.SubItems().Count(), 2);
}

TEST_F(ListViewTest, BadPositionsAreListErrors) {
  AddRows(2);
  TListItem row = list_->Items()->Item(0);
  const std::vector<std::pair<std::function<void()>, const char*>> cases = {
      {[&] { list_->Items()->Item(2); }, "List index out of bounds (2)"},
      {[&] { list_->Items()->Item(-1); }, "List index out of bounds (-1)"},
      {[&] { list_->Items()->Delete(5); }, "List index out of bounds (5)"},
      {[&] { row.SubItems().Strings(2); }, "List index out of bounds (2)"},
      {[&] { row.SubItems().Insert(3, "x"); }, "List index out of bounds (3)"},
      {[&] { list_->Columns()->Items(3); }, "List index out of bounds (3)"},
  };
  for (const auto& [call, message] : cases) {
    try {
      call();
      ADD_FAILURE() << "no error for " << message;
    } catch (const rtl::EListError& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
  EXPECT_EQ(list_->Items()->Count(), 2);

  // A handle kept past the end of its row fails the same way instead of reading freed rows.
  list_->Items()->Clear();
  EXPECT_THROW(row.Caption(), rtl::EListError);
  EXPECT_THROW(row.SubItems().Add("x"), rtl::EListError);
  EXPECT_THROW(row.SetCaption("x"), rtl::EListError);
}

TEST_F(ListViewTest, TheViewShowsTheRowsOnceControlReturnsToTheEventLoop) {
  const QAbstractItemModel& model = list_->Model();
  AddRows(1000);
  EXPECT_EQ(model.rowCount(), 0);  // announced in one batch, not row by row
  QCoreApplication::processEvents();
  EXPECT_EQ(model.rowCount(), 1000);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.data(model.index(999, 1), Qt::DisplayRole).toString(), "/tmp/file999");
  EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Size");

  list_->Items()->Delete(0);
  EXPECT_EQ(model.rowCount(), 999);
  EXPECT_EQ(list_->Items()->Item(0).Caption(), "file1");
  list_->Items()->Clear();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(list_->Items()->Count(), 0);
}

TEST_F(ListViewTest, SelectionAndClicks) {
  int clicks = 0;
  std::optional<TListItem> clicked;
  list_->SetOnClick([&](rtl::TObject* sender) {
    EXPECT_EQ(sender, list_);
    ++clicks;
    clicked = list_->Selected();
  });
  AddRows(5);
  EXPECT_FALSE(list_->Selected().has_value());
  list_->Items()->Item(3).SetSelected(true);
  ASSERT_TRUE(list_->Selected().has_value());
  EXPECT_EQ(list_->Selected()->Index(), 3);
  EXPECT_TRUE(list_->Items()->Item(3).Selected());

  form_.Show();
  QTreeView* view = list_->TreeView();
  const QRect rect = view->visualRect(list_->Model().index(1, 0));
  ASSERT_TRUE(rect.isValid());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(clicks, 1);
  ASSERT_TRUE(clicked.has_value());
  EXPECT_EQ(clicked->Index(), 1);
  EXPECT_EQ(clicked->SubItems()[0], "/tmp/file1");

  list_->SetSelected(std::nullopt);
  EXPECT_FALSE(list_->Selected().has_value());
  form_.Close();
}

TEST_F(ListViewTest, ColumnWidthsFollowTheHeader) {
  list_->Columns()->Items(0)->SetWidth(120);
  EXPECT_EQ(list_->TreeView()->header()->sectionSize(0), 120);
  list_->TreeView()->header()->resizeSection(1, 77);  // the user drags a border
  EXPECT_EQ(list_->Columns()->Items(1)->Width(), 77);
}

// Owner data: the list holds a count, and OnData gives a row's texts when the view or a caller needs them.
class OwnerDataTest : public ListViewTest {
 protected:
  OwnerDataTest() {
    list_->SetOwnerData(true);
    list_->SetOnData([this](rtl::TObject* sender, TListItem item) {
      EXPECT_EQ(sender, list_);
      asked_.push_back(item.Index());
      if (fail_at_ == item.Index()) {
        item.SetCaption("half");
        throw rtl::EConvertError("no data for " + std::to_string(item.Index()));
      }
      item.SetCaption(prefix_ + std::to_string(item.Index()));
      item.SubItems().Add("/tmp/" + prefix_ + std::to_string(item.Index()));
      EXPECT_EQ(item.Caption(), prefix_ + std::to_string(item.Index()));  // reads what it wrote
    });
  }
  std::vector<int32_t> asked_;
  std::string prefix_ = "file";
  int32_t fail_at_ = -1;
};

TEST_F(OwnerDataTest, RowsAreAskedForOnlyWhenNeeded) {
  const QAbstractItemModel& model = list_->Model();
  list_->Items()->SetCount(1000000);
  EXPECT_EQ(list_->Items()->Count(), 1000000);
  EXPECT_EQ(model.rowCount(), 0);  // announced when control returns to the event loop
  QCoreApplication::processEvents();
  ASSERT_EQ(model.rowCount(), 1000000);
  EXPECT_LE(asked_.size(), 1u);  // at most the first, whose height the view takes for every row
  asked_.clear();

  EXPECT_EQ(model.data(model.index(999999, 1), Qt::DisplayRole).toString(), "/tmp/file999999");
  EXPECT_EQ(model.data(model.index(999999, 0), Qt::DisplayRole).toString(), "file999999");
  EXPECT_EQ(model.data(model.index(999999, 2), Qt::DisplayRole).toString(), "");
  EXPECT_EQ(list_->Items()->Item(5).SubItems()[0], "/tmp/file5");
  EXPECT_EQ(asked_, (std::vector<int32_t>{999999, 5}));  // each once, though read several times
  asked_.clear();

  // Painting asks for the rows on screen, and no more than those.
  form_.Show();
  list_->TreeView()->viewport()->repaint();
  EXPECT_LT(asked_.size(), 200u);
  EXPECT_EQ(list_->Items()->Item(0).Caption(), "file0");
  form_.Close();

  // Rows whose data changed are asked for again; others keep what they gave.
  prefix_ = "new";
  asked_.clear();
  list_->UpdateItems(5, 5);
  EXPECT_EQ(list_->Items()->Item(5).Caption(), "new5");
  EXPECT_EQ(list_->Items()->Item(999999).Caption(), "file999999");
  EXPECT_EQ(asked_, (std::vector<int32_t>{5}));
}

TEST_F(OwnerDataTest, CountAddDeleteAndClear) {
  const QAbstractItemModel& model = list_->Model();
  list_->Items()->SetCount(10);
  EXPECT_EQ(list_->Items()->Add().Index(), 10);
  list_->Flush();
  EXPECT_EQ(model.rowCount(), 11);
  EXPECT_EQ(list_->Items()->Item(10).Caption(), "file10");
  EXPECT_THROW(list_->Items()->Item(11), rtl::EListError);
  EXPECT_THROW(list_->Items()->SetCount(-1), rtl::EListError);

  EXPECT_EQ(list_->Items()->Item(3).Caption(), "file3");
  prefix_ = "moved";  // after a deletion the rows behind are other rows: asked for again
  list_->Items()->Delete(0);
  EXPECT_EQ(model.rowCount(), 10);
  EXPECT_EQ(list_->Items()->Item(3).Caption(), "moved3");

  list_->Items()->SetCount(4);  // fewer: gone at once
  EXPECT_EQ(model.rowCount(), 4);
  list_->Items()->Clear();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(list_->Items()->Count(), 0);

  // Back to rows held by the list: none is left, and Add holds texts again.
  list_->SetOwnerData(false);
  AddRows(1);
  EXPECT_EQ(list_->Items()->Item(0).SubItems()[0], "/tmp/file0");
}

TEST_F(OwnerDataTest, AnErrorOfOnDataGoesToItsReader) {
  std::vector<std::string> errors;
  Application->OnException = [&](rtl::TObject* sender, const std::exception& e) {
    EXPECT_EQ(sender, list_);
    errors.emplace_back(e.what());
  };
  list_->Items()->SetCount(3);
  list_->Flush();
  fail_at_ = 1;
  EXPECT_THROW(list_->Items()->Item(1).Caption(), rtl::EConvertError);  // a caller gets it as it comes
  fail_at_ = -1;
  EXPECT_EQ(list_->Items()->Item(1).Caption(), "file1");  // and what failed is asked for again
  fail_at_ = 2;
  // The view cannot take it while it paints: the row shows what was written, and the error is handled
  // once the view is done.
  const QAbstractItemModel& model = list_->Model();
  EXPECT_EQ(model.data(model.index(2, 0), Qt::DisplayRole).toString(), "half");
  EXPECT_TRUE(errors.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(errors, (std::vector<std::string>{"no data for 2"}));
  asked_.clear();  // a row that failed while painting is not asked for again at each paint
  EXPECT_EQ(model.data(model.index(2, 0), Qt::DisplayRole).toString(), "half");
  EXPECT_EQ(asked_, std::vector<int32_t>{});
  Application->OnException = nullptr;
}

}  // namespace
}  // namespace quillon::vcl
