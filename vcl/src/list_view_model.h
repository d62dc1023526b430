// The Qt item model behind TListView: rows from a TCompactRows, column captions from the list's columns.
//
// Rows appended by a handler are announced to the view in one batch, when control returns to the event
// loop or when the list view asks for it (Flush), instead of one insertion signal per row: filling a list
// with a million rows then costs one layout, not a million.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "compact_rows.h"

namespace quillon::vcl::detail {

class ListViewModel final : public QAbstractTableModel {
 public:
  explicit ListViewModel(QObject* parent) : QAbstractTableModel(parent) {}

  TCompactRows& Rows() { return rows_; }
  const TCompactRows& Rows() const { return rows_; }

  // Column captions; the number of captions is the number of columns shown.
  void SetColumns(std::vector<QString> captions);
  int ColumnCount() const { return static_cast<int>(captions_.size()); }

  // Tells the model that rows were appended to Rows(); they are announced on the next Flush.
  void RowsAppended();
  // Announces every row appended since the last flush.
  void Flush();
  // A text of a row changed; repaints it when the view knows the row already.
  void RowChanged(size_t row);
  // Removes one row, announced at once.
  void RemoveRow(size_t row);
  // Removes every row.
  void ClearRows();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  TCompactRows rows_;
  std::vector<QString> captions_;
  size_t shown_ = 0;  // rows the view has been told of
  bool flush_posted_ = false;
};

}  // namespace quillon::vcl::detail
