/*
 * Keeps an index-checked list of untyped pointers in a vector. Reads, writes and deletions share
 * one bounds check that throws EListError, while a search reports absence as -1.
 */
#include "quillon/rtl/list.h"

#include "quillon/rtl/exceptions.h"

namespace quillon::rtl {

void TList::Check(int32_t index) const {
  if (index < 0 || index >= Count()) throw EListError::IndexOutOfBounds(index);
}

void* TList::Get(int32_t index) const {
  Check(index);
  return items_[static_cast<size_t>(index)];
}

void TList::Put(int32_t index, void* item) {
  Check(index);
  items_[static_cast<size_t>(index)] = item;
}

int32_t TList::Add(void* item) {
  items_.push_back(item);
  return Count() - 1;
}

void TList::Delete(int32_t index) {
  Check(index);
  items_.erase(items_.begin() + index);
}

void TList::Insert(int32_t index, void* item) {
  // Check is not used because Count() is a legal position here: index 3 in a list of three
  // appends.
  if (index < 0 || index > Count()) throw EListError::IndexOutOfBounds(index);
  items_.insert(items_.begin() + index, item);
}

int32_t TList::IndexOf(const void* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == item) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace quillon::rtl
