/*
 * Builds the class records of collections and their items, and implements the list operations of a
 * collection that owns its items through unique_ptr. New items come from the collection's item
 * class, and an operation that alters the list calls Changed() once the list is up to date. An
 * item stores no position: Index() searches the list for it.
 */
#include "quillon/rtl/collection.h"

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/properties.h"

namespace quillon::rtl {

const TClass& TCollectionItem::StaticClass() {
  static const TClass cls =
      ClassBuilder<TCollectionItem>("TCollectionItem", &TPersistent::StaticClass()).Build();
  return cls;
}

const TClass& TCollection::StaticClass() {
  static const TClass cls = ClassBuilder<TCollection>("TCollection", &TPersistent::StaticClass()).Build();
  return cls;
}

int32_t TCollectionItem::Index() const {
  if (!collection_) return -1;
  for (size_t i = 0; i < collection_->items_.size(); ++i)
    if (collection_->items_[i].get() == this) return static_cast<int32_t>(i);
  return -1;
}

TCollection::~TCollection() = default;

TCollectionItem* TCollection::Items(int32_t index) const {
  if (index < 0 || index >= Count()) throw EListError::IndexOutOfBounds(index);
  return items_[static_cast<size_t>(index)].get();
}

TCollectionItem* TCollection::Add() {
  std::unique_ptr<TCollectionItem> item(item_class_->CreateItem(this));
  if (!item) throw Exception("Cannot create an item of class " + std::string(item_class_->ClassName()));
  items_.push_back(std::move(item));
  Changed();
  return items_.back().get();
}

void TCollection::Delete(int32_t index) {
  if (index < 0 || index >= Count()) throw EListError::IndexOutOfBounds(index);
  // Destroys the item and moves the later ones down, so their Index() drops by one.
  items_.erase(items_.begin() + index);
  Changed();
}

void TCollection::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

void TCollection::Assign(const TPersistent* Source) {
  if (Source && Source->Is<TCollection>()) {
    // Without this check, Clear() would empty the source before its items were copied.
    if (Source == this) return;
    const auto& source = static_cast<const TCollection&>(*Source);
    Clear();
    // Changed() runs inside Add(), before the new item has received its values.
    for (int32_t i = 0; i < source.Count(); ++i) Add()->Assign(source.Items(i));
    return;
  }
  TPersistent::Assign(Source);
}

}  // namespace quillon::rtl
