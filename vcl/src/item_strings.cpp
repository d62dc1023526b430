/*
 * Holds the lines of a list control and presents them to Qt views through a model that reads the
 * same vector, so there is no second copy to keep in step. Each change is bracketed twice: by
 * Updating, which tells the control, and inside that by the model's own signals, which make the
 * view react. The view's reactions therefore arrive while the control knows a change is under way.
 */
#include "item_strings.h"

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/properties.h"

namespace quillon::vcl {

class ItemModel final : public QAbstractListModel {
 public:
  // Keeps a reference, not a copy; the list owns the model, so the list is there as long as the
  // model is.
  explicit ItemModel(const TItemStrings& items) : items_(items) {}
  int rowCount(const QModelIndex& parent) const override {
    // Lines have no children, so only the invalid root index has rows.
    return parent.isValid() ? 0 : static_cast<int>(items_.lines_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount({}) || (role != Qt::DisplayRole && role != Qt::EditRole))
      return {};
    return QString::fromStdString(items_.lines_[static_cast<size_t>(index.row())]);
  }
  using QAbstractListModel::beginInsertRows;
  using QAbstractListModel::beginRemoveRows;
  using QAbstractListModel::beginResetModel;
  using QAbstractListModel::endInsertRows;
  using QAbstractListModel::endRemoveRows;
  using QAbstractListModel::endResetModel;
  void RowChanged(int row) { emit dataChanged(index(row), index(row)); }

 private:
  const TItemStrings& items_;
};

const rtl::TClass& TItemStrings::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TItemStrings>("TItemStrings", &rtl::TStrings::StaticClass()).Build();
  return cls;
}

TItemStrings::TItemStrings() : model_(std::make_unique<ItemModel>(*this)) {}

TItemStrings::~TItemStrings() = default;

QAbstractItemModel* TItemStrings::Model() const {
  return model_.get();
}

void TItemStrings::Check(int32_t index, int32_t last) const {
  // The caller passes the highest valid index: Count() - 1 to reach an existing line, Count() to
  // insert. With an empty list the former is -1, so every index is refused.
  if (index < 0 || index > last) throw rtl::EListError::IndexOutOfBounds(index);
}

const std::string& TItemStrings::Strings(int32_t index) const {
  Check(index, Count() - 1);
  return lines_[static_cast<size_t>(index)];
}

void TItemStrings::Put(int32_t index, std::string value) {
  Check(index, Count() - 1);
  Updating(true);
  lines_[static_cast<size_t>(index)] = std::move(value);
  model_->RowChanged(index);
  Updating(false);
}

int32_t TItemStrings::Add(std::string value) {
  const int32_t index = Count();
  Insert(index, std::move(value));
  return index;
}

void TItemStrings::Insert(int32_t index, std::string value) {
  // An index equal to Count() is allowed and appends, which is how Add works.
  Check(index, Count());
  Updating(true);
  // Qt requires the begin call before the data changes and the end call after it, so that views
  // can adjust their stored indexes.
  model_->beginInsertRows({}, index, index);
  lines_.insert(lines_.begin() + index, std::move(value));
  model_->endInsertRows();
  Updating(false);
}

void TItemStrings::Delete(int32_t index) {
  Check(index, Count() - 1);
  Updating(true);
  model_->beginRemoveRows({}, index, index);
  lines_.erase(lines_.begin() + index);
  model_->endRemoveRows();
  Updating(false);
}

void TItemStrings::Clear() {
  Updating(true);
  model_->beginResetModel();
  lines_.clear();
  model_->endResetModel();
  Updating(false);
}

}  // namespace quillon::vcl
