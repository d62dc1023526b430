// The framework's collection: an owning list of items of one class, stored with a form as
// "Name = <item ... end item ... end>" (a list view's columns, for one).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "quillon/rtl/persistent.h"
#include "quillon/rtl_export.h"

namespace quillon::rtl {

class TCollection;

class QUILLON_RTL_EXPORT TCollectionItem : public TPersistent {
  QUILLON_CLASS(TCollectionItem)

 public:
  explicit TCollectionItem(TCollection* collection) : collection_(collection) {}
  TCollection* Collection() const { return collection_; }
  // Position in the collection.
  int32_t Index() const;

 private:
  TCollection* collection_;
};

class QUILLON_RTL_EXPORT TCollection : public TPersistent {
  QUILLON_CLASS(TCollection)

 public:
  // A collection of items of `itemClass`, which must be creatable as a collection item.
  explicit TCollection(const TClass& item_class) : item_class_(&item_class) {}
  ~TCollection() override;

  const TClass& ItemClass() const { return *item_class_; }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The item at `index`; EListError outside 0..Count-1.
  TCollectionItem* Items(int32_t index) const;
  // Appends a new item and returns it; the collection owns it.
  TCollectionItem* Add();
  void Delete(int32_t index);
  void Clear();
  // Replaces the items with copies of another collection's (each item assigned in turn).
  void Assign(const TPersistent* Source) override;
  // Called after the items changed (added, deleted, or one of them altered).
  virtual void Changed() {}

 private:
  friend class TCollectionItem;
  const TClass* item_class_;
  std::vector<std::unique_ptr<TCollectionItem>> items_;
};

}  // namespace quillon::rtl
