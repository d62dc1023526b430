#include "list_view_model.h"

#include <QTimer>
#include <algorithm>
#include <limits>

namespace quillon::vcl::detail {

void ListViewModel::SetColumns(std::vector<QString> captions) {
  const int old_count = ColumnCount();
  const int new_count = static_cast<int>(captions.size());
  if (new_count > old_count) {
    beginInsertColumns(QModelIndex(), old_count, new_count - 1);
    captions_ = std::move(captions);
    endInsertColumns();
  } else if (new_count < old_count) {
    beginRemoveColumns(QModelIndex(), new_count, old_count - 1);
    captions_ = std::move(captions);
    endRemoveColumns();
  } else {
    captions_ = std::move(captions);
  }
  if (new_count > 0) emit headerDataChanged(Qt::Horizontal, 0, new_count - 1);
}

void ListViewModel::RowsAppended() {
  if (flush_posted_) return;
  flush_posted_ = true;
  QTimer::singleShot(0, this, [this] { Flush(); });
}

void ListViewModel::Flush() {
  flush_posted_ = false;
  // The view counts rows in int; rows past that stay stored but are not shown.
  const size_t limit = static_cast<size_t>(std::numeric_limits<int>::max());
  const size_t target = std::min(rows_.Count(), limit);
  if (target <= shown_) return;
  beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(target - 1));
  shown_ = target;
  endInsertRows();
}

void ListViewModel::RowChanged(size_t row) {
  if (row >= shown_ || captions_.empty()) return;
  const int r = static_cast<int>(row);
  emit dataChanged(index(r, 0), index(r, ColumnCount() - 1), {Qt::DisplayRole});
}

void ListViewModel::RemoveRow(size_t row) {
  Flush();
  if (row >= shown_) {
    rows_.Delete(row);
    return;
  }
  beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
  rows_.Delete(row);
  --shown_;
  endRemoveRows();
}

void ListViewModel::ClearRows() {
  beginResetModel();
  rows_.Clear();
  shown_ = 0;
  endResetModel();
}

int ListViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_);
}

int ListViewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount();
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const auto row = static_cast<size_t>(index.row());
  if (row >= shown_) return {};
  const auto text = rows_.Text(row, static_cast<size_t>(index.column()));
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount())
    return {};
  return captions_[static_cast<size_t>(section)];
}

}  // namespace quillon::vcl::detail
