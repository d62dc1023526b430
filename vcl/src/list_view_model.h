// The Qt item model behind TListView: rows from a TCompactRows, column captions from the list's columns.
//
// Rows appended by a handler are announced to the view in one batch, when control returns to the event
// loop or when the list view asks for it (Flush), instead of one insertion signal per row: filling a list
// with a million rows then costs one layout, not a million.
//
// With owner data (the list's virtual mode) the model holds no rows at all, only their count: a row's
// texts are asked for (the fill callback, which runs the list's OnData) when the view or a caller needs
// them, and kept in a small cache of recently asked rows.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

#include "compact_rows.h"

namespace quillon::vcl::detail {

class ListViewModel final : public QAbstractTableModel {
 public:
  explicit ListViewModel(QObject* parent);

  // Fills the cached row `row` (Texts with `fill` set: writes to the row go to the cache); an error it
  // throws goes to the caller, or to `failed` when the view asked.
  using TFill = std::function<void(size_t row)>;
  using TFailed = std::function<void(std::exception_ptr error)>;
  void SetOwnerDataCallbacks(TFill fill, TFailed failed);

  // Whether the rows come from the fill callback; switching drops every row.
  bool OwnerData() const { return owner_data_; }
  void SetOwnerData(bool value);

  // The number of rows (held, or with owner data the count set).
  size_t RowCount() const { return owner_data_ ? count_ : rows_.Count(); }
  // With owner data: the number of rows. More are announced on the next Flush; fewer are removed at once.
  void SetCount(size_t count);

  // Where the texts of `row` are kept: the rows held, or with owner data the cache slot of the row,
  // filled first when it holds another row. `at` is the row's index there.
  TCompactRows& Texts(size_t row, size_t& at);
  // Plain rows only: appends an empty row.
  size_t AppendRow();

  // Column captions; the number of captions is the number of columns shown.
  void SetColumns(std::vector<QString> captions);
  int ColumnCount() const { return static_cast<int>(captions_.size()); }

  // Tells the model that rows were appended; they are announced on the next Flush.
  void RowsAppended();
  // Announces every row appended since the last flush; false when there was none.
  bool Flush();
  // A text of a row changed; repaints it when the view knows the row already.
  void RowChanged(size_t row);
  // With owner data: the texts of rows first..last may have changed; they are asked for again.
  void RowsOutdated(size_t first, size_t last);
  // Removes one row, announced at once.
  void RemoveRow(size_t row);
  // Removes every row.
  void ClearRows();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // Without the base class's checks through rowCount and columnCount: the view asks for every row's
  // index at each layout.
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  // Rows never have children, which spares the view a question per row at each layout.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  static constexpr size_t kCachedRows = 512;
  static constexpr size_t kNoRow = static_cast<size_t>(-1);
  void DropCache();

  TCompactRows rows_;
  std::vector<QString> captions_;
  size_t shown_ = 0;  // rows the view has been told of
  bool flush_posted_ = false;

  bool owner_data_ = false;
  size_t count_ = 0;               // with owner data: the rows there are
  TCompactRows cache_;             // kCachedRows rows; row r is kept in slot r % kCachedRows
  std::vector<size_t> cache_row_;  // the row each slot holds, or kNoRow
  size_t filling_ = kNoRow;        // the row whose fill runs: its writes are no change to announce
  TFill fill_;
  TFailed failed_;
};

}  // namespace quillon::vcl::detail
