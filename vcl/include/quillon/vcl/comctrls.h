// The list view in its report style: columns with captions and widths, and rows of texts held compactly
// (no object or widget per row or cell), shown by a QTreeView over an item model.
//
//   TListItem row = ListView1->Items()->Add();
//   row.SetCaption(name);              // column 0
//   row.SubItems().Add(fullName);      // column 1, then 2, ...
//   if (auto selected = ListView1->Selected()) path = selected->SubItems()[0];
//
// With owner data (the virtual mode) the list holds no texts, only a count of rows; OnData gives a row's
// texts when the view paints it or a caller reads it, so a million rows cost nothing until looked at:
//
//   ListView1->SetOwnerData(true);
//   ListView1->SetOnData([&](rtl::TObject*, TListItem item) {
//     item.SetCaption(names[item.Index()]);
//     item.SubItems().Add(paths[item.Index()]);
//   });
//   ListView1->Items()->SetCount(names.size());
#pragma once

#include <QTreeView>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "quillon/rtl/collection.h"
#include "quillon/rtl/strings.h"
#include "quillon/vcl/controls.h"
#include "quillon/vcl_export.h"

namespace quillon::vcl {

namespace detail {
class ListViewModel;
}
class TCompactRows;

class TListView;
class TListItems;

// One column: its header caption and its width in pixels (50 unless set).
class QUILLON_VCL_EXPORT TListColumn : public rtl::TCollectionItem {
  QUILLON_CLASS(TListColumn)

 public:
  explicit TListColumn(rtl::TCollection* collection) : rtl::TCollectionItem(collection) {}

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string v);
  int32_t Width() const { return width_; }
  void SetWidth(int32_t v);

  void Assign(const rtl::TPersistent* Source) override;

 private:
  friend class TListView;
  void Changed();
  std::string caption_;
  int32_t width_ = 50;
};

// The columns of a list view, left to right; stored forms hold them as a collection.
class QUILLON_VCL_EXPORT TListColumns : public rtl::TCollection {
  QUILLON_CLASS(TListColumns)

 public:
  explicit TListColumns(TListView* owner);
  TListColumn* Add() { return static_cast<TListColumn*>(rtl::TCollection::Add()); }
  // The column at `index`; EListError outside 0..Count-1.
  TListColumn* Items(int32_t index) const {
    return static_cast<TListColumn*>(rtl::TCollection::Items(index));
  }
  void Changed() override;

 private:
  TListView* owner_;
};

// The texts of one row from column 1 on, as a list: entry 0 is column 1. It reads and writes the row in
// place, so it is valid while the row exists. Index errors are EListError "List index out of bounds (%d)".
class QUILLON_VCL_EXPORT TListSubItems {
 public:
  int32_t Count() const;
  std::string Strings(int32_t index) const;
  std::string operator[](int32_t index) const { return Strings(index); }
  void Put(int32_t index, std::string_view value);
  // Appends a text and returns its position.
  int32_t Add(std::string_view value);
  void Insert(int32_t index, std::string_view value);
  void Delete(int32_t index);
  void Clear();
  // Replaces the texts with the lines of a string list.
  void Assign(const rtl::TStrings& source);

 private:
  friend class TListItem;
  TListSubItems(TListItems* items, size_t row) : items_(items), row_(row) {}
  TListItems* items_;
  size_t row_;
};

// A handle on one row of a list view: cheap to copy, valid while the row exists (a deletion of an earlier
// row shifts the rows behind it, and their handles then name the next row). With owner data, reading a
// row runs OnData for it unless the row was asked for lately; what is written to it outside OnData lasts
// only until it is asked for again.
class QUILLON_VCL_EXPORT TListItem {
 public:
  int32_t Index() const { return static_cast<int32_t>(row_); }
  // Column 0.
  std::string Caption() const;
  void SetCaption(std::string_view value);
  TListSubItems SubItems() const { return TListSubItems(items_, row_); }
  bool Selected() const;
  void SetSelected(bool value);
  TListItems* Owner() const { return items_; }
  bool operator==(const TListItem& other) const { return items_ == other.items_ && row_ == other.row_; }

 private:
  friend class TListItems;
  friend class TListView;
  TListItem(TListItems* items, size_t row) : items_(items), row_(row) {}
  TListItems* items_;
  size_t row_;
};

// The rows of a list view.
class QUILLON_VCL_EXPORT TListItems {
 public:
  explicit TListItems(TListView* owner) : owner_(owner) {}
  TListItems(const TListItems&) = delete;
  TListItems& operator=(const TListItems&) = delete;

  // Appends an empty row and returns it (with owner data: one more row, whose texts OnData gives). The
  // view shows new rows when control returns to the event loop.
  TListItem Add();
  int32_t Count() const;
  // With owner data: the number of rows, whose texts OnData gives; rows past a smaller count go at once.
  // A negative count is EListError "List index out of bounds (%d)". Without owner data it does nothing:
  // rows come with Add.
  void SetCount(int32_t count);
  // The row at `index`; EListError outside 0..Count-1.
  TListItem Item(int32_t index);
  TListItem operator[](int32_t index) { return Item(index); }
  void Delete(int32_t index);
  void Clear();
  // Kept for the framework's shape; rows are shown in batches anyway.
  void BeginUpdate() {}
  void EndUpdate() {}

  TListView* Owner() const { return owner_; }

 private:
  friend class TListItem;
  friend class TListSubItems;
  detail::ListViewModel& Model() const;
  void Check(int64_t row) const;
  // Where the texts of `row` are kept (with owner data, filled by OnData first); EListError outside
  // 0..Count-1.
  TCompactRows& Texts(size_t row, size_t& at) const;
  TListView* owner_;
};

// How a list view shows its rows; this one always shows a report (rows and columns).
enum class TViewStyle : uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };

// Asked for the texts of `Item` in a list with owner data: it sets the caption and adds the sub-items.
using TLVOwnerDataEvent = std::function<void(rtl::TObject* Sender, TListItem Item)>;

class QUILLON_VCL_EXPORT TListView : public TWinControl {
  QUILLON_CLASS(TListView)

 public:
  explicit TListView(rtl::TComponent* AOwner);
  ~TListView() override;
  QTreeView* TreeView() const { return static_cast<QTreeView*>(Widget()); }

  TListColumns* Columns() const { return columns_.get(); }
  void SetColumns(TListColumns* v) { columns_->Assign(v); }
  TListItems* Items() { return &items_; }
  TViewStyle ViewStyle() const { return view_style_; }
  void SetViewStyle(TViewStyle v) { view_style_ = v; }

  // The selected row, or none.
  std::optional<TListItem> Selected() const;
  void SetSelected(std::optional<TListItem> item);

  // Owner data (the virtual mode): the rows' texts come from OnData, asked for when needed. Switching
  // removes every row.
  bool OwnerData() const;
  void SetOwnerData(bool v);
  const TLVOwnerDataEvent& OnData() const { return on_data_; }
  void SetOnData(TLVOwnerDataEvent e) { on_data_ = std::move(e); }
  // With owner data: the texts of rows FirstIndex to LastIndex changed; OnData is asked for them again.
  void UpdateItems(int32_t FirstIndex, int32_t LastIndex);

  // Shows the rows appended so far at once (instead of when control returns to the event loop), laid out.
  void Flush();

  // The item model behind the view (rows announced so far, one column per list column), for showing the
  // rows elsewhere or checking what the view shows.
  QAbstractItemModel& Model() const;
  void ColumnsChanged();

 private:
  friend class TListItems;
  detail::ListViewModel& ViewModel() const { return *model_; }
  std::unique_ptr<TListColumns> columns_;
  TListItems items_{this};
  detail::ListViewModel* model_;  // a Qt child of the view
  TViewStyle view_style_ = TViewStyle::vsIcon;
  bool applying_columns_ = false;
  TLVOwnerDataEvent on_data_;
};

}  // namespace quillon::vcl

template <>
struct quillon::rtl::EnumNames<quillon::vcl::TViewStyle> {
  static constexpr std::string_view TypeName = "TViewStyle";
  static constexpr std::array<std::string_view, 4> Names = {"vsIcon", "vsSmallIcon", "vsList", "vsReport"};
};
