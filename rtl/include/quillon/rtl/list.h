// The framework's pointer list: an ordered list of untyped references that owns nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "quillon/rtl_export.h"

namespace quillon::rtl {

class QUILLON_RTL_EXPORT TList {
 public:
  // Number of entries.
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The entry at `index`; EListError "List index out of bounds (%d)" outside 0..Count-1.
  void* Get(int32_t index) const;
  // Replaces the entry at `index`; the same index error.
  void Put(int32_t index, void* item);
  // Appends `item` and returns its position.
  int32_t Add(void* item);
  // Removes the entry at `index`; the entries behind it move down. The same index error.
  void Delete(int32_t index);
  // Inserts `item` before `index` (0..Count); the same index error.
  void Insert(int32_t index, void* item);
  // Position of the first entry equal to `item`, or -1.
  int32_t IndexOf(const void* item) const;
  void Clear() { items_.clear(); }

 private:
  void Check(int32_t index) const;
  std::vector<void*> items_;
};

}  // namespace quillon::rtl
