#include "list_view_model.h"

#include <QTimer>
#include <algorithm>
#include <limits>

namespace quillon::vcl::detail {

namespace {
// The view counts rows in int; rows past that stay stored but are not shown.
constexpr size_t kMostShown = static_cast<size_t>(std::numeric_limits<int>::max());
}  // namespace

ListViewModel::ListViewModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListViewModel::SetOwnerDataCallbacks(TFill fill, TFailed failed) {
  fill_ = std::move(fill);
  failed_ = std::move(failed);
}

void ListViewModel::SetOwnerData(bool value) {
  if (value == owner_data_) return;
  beginResetModel();
  rows_.Clear();
  shown_ = 0;
  count_ = 0;
  owner_data_ = value;
  DropCache();
  endResetModel();
}

void ListViewModel::SetCount(size_t count) {
  if (count >= count_) {
    const bool more = count > count_;
    count_ = count;
    if (more) RowsAppended();
    return;
  }
  const size_t shown_left = std::min(shown_, count);
  if (shown_left < shown_) {
    beginRemoveRows(QModelIndex(), static_cast<int>(shown_left), static_cast<int>(shown_ - 1));
    count_ = count;
    shown_ = shown_left;
    endRemoveRows();
  } else {
    count_ = count;
  }
  for (size_t& row : cache_row_)
    if (row != kNoRow && row >= count) row = kNoRow;
}

void ListViewModel::DropCache() {
  cache_.Clear();
  cache_row_.clear();
}

TCompactRows& ListViewModel::Texts(size_t row, size_t& at) {
  if (!owner_data_) {
    at = row;
    return rows_;
  }
  if (cache_row_.empty()) {
    cache_row_.assign(kCachedRows, kNoRow);
    while (cache_.Count() < kCachedRows) cache_.Append();
  }
  at = row % kCachedRows;
  if (cache_row_[at] != row) {
    // Marked as the row's before the fill, so that the fill's own writes and reads land in it.
    cache_.TruncateTexts(at, 0);
    cache_row_[at] = row;
    if (fill_) {
      const size_t outer = filling_;
      filling_ = row;
      try {
        fill_(row);
      } catch (...) {
        filling_ = outer;
        cache_row_[at] = kNoRow;  // what the fill wrote before it failed is no row: asked for again
        throw;
      }
      filling_ = outer;
    }
  }
  return cache_;
}

size_t ListViewModel::AppendRow() {
  return rows_.Append();
}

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
  QTimer::singleShot(0, this, [this] { (void)Flush(); });
}

bool ListViewModel::Flush() {
  flush_posted_ = false;
  const size_t target = std::min(RowCount(), kMostShown);
  if (target <= shown_) return false;
  beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(target - 1));
  shown_ = target;
  endInsertRows();
  return true;
}

void ListViewModel::RowChanged(size_t row) {
  if (row >= shown_ || captions_.empty() || row == filling_) return;
  const int r = static_cast<int>(row);
  emit dataChanged(index(r, 0), index(r, ColumnCount() - 1), {Qt::DisplayRole});
}

void ListViewModel::RowsOutdated(size_t first, size_t last) {
  if (!owner_data_ || first > last) return;
  for (size_t& row : cache_row_)
    if (row != kNoRow && row >= first && row <= last) row = kNoRow;
  if (first >= shown_ || captions_.empty()) return;
  last = std::min(last, shown_ - 1);
  emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(last), ColumnCount() - 1),
                   {Qt::DisplayRole});
}

void ListViewModel::RemoveRow(size_t row) {
  Flush();
  // With owner data the rows behind move up: what the cache holds for them is another row's now.
  if (owner_data_) cache_row_.assign(cache_row_.size(), kNoRow);
  auto remove = [&] {
    if (owner_data_)
      --count_;
    else
      rows_.Delete(row);
  };
  if (row >= shown_) {
    remove();
    return;
  }
  beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
  remove();
  --shown_;
  endRemoveRows();
}

void ListViewModel::ClearRows() {
  beginResetModel();
  rows_.Clear();
  count_ = 0;
  shown_ = 0;
  DropCache();
  endResetModel();
}

int ListViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_);
}

int ListViewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount();
}

QModelIndex ListViewModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || column < 0 || static_cast<size_t>(row) >= shown_ ||
      column >= ColumnCount())
    return {};
  return createIndex(row, column);
}

Qt::ItemFlags ListViewModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const auto row = static_cast<size_t>(index.row());
  if (row >= shown_) return {};
  // Asking for a row's texts fills the cache: a change of what is kept, not of the rows.
  auto& self = const_cast<ListViewModel&>(*this);
  size_t at = 0;
  const TCompactRows* texts = nullptr;
  try {
    texts = &self.Texts(row, at);
  } catch (...) {
    // Painting cannot take an error: the row shows what the fill wrote before it, kept so that each
    // paint does not fail again, and the error is reported once, when the view is done.
    if (failed_) failed_(std::current_exception());
    if (!owner_data_ || cache_row_.empty() || row >= count_) return {};  // the fill took its row away
    at = row % kCachedRows;
    self.cache_row_[at] = row;
    texts = &self.cache_;
  }
  const auto text = texts->Text(at, static_cast<size_t>(index.column()));
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount())
    return {};
  return captions_[static_cast<size_t>(section)];
}

}  // namespace quillon::vcl::detail
