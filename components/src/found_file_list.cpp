#include "quillon/found_file.h"

#include "quillon/rtl/properties.h"

namespace quillon {

const rtl::TClass& TFoundFileList::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TFoundFileList>("TFoundFileList", &rtl::TPersistent::StaticClass()).Build();
  return cls;
}

TFoundFileList::~TFoundFileList() {
  Clear();
}

TFoundFile* TFoundFileList::GetItem(int32_t Index) const {
  return static_cast<TFoundFile*>(list_.Get(Index));
}

void TFoundFileList::Free(int32_t index, TFoundFile* record) {
  if (!in_block_[static_cast<size_t>(index)]) {
    delete record;
    return;
  }
  // Its block destroys it; its texts go now.
  std::string().swap(record->Name);
  std::string().swap(record->FullName);
  std::string().swap(record->ShortName);
}

void TFoundFileList::SetItem(int32_t Index, std::unique_ptr<TFoundFile> Value) {
  TFoundFile* old = GetItem(Index);  // the index error comes before anything changes
  if (old == Value.get()) {
    // The place already holds this record: freeing it first would leave a freed record in
    // the list, so nothing changes and the list keeps its one ownership.
    static_cast<void>(Value.release());
    return;
  }
  list_.Put(Index, Value.release());
  Free(Index, old);
  in_block_[static_cast<size_t>(Index)] = false;
}

int32_t TFoundFileList::Add(std::unique_ptr<TFoundFile> Item) {
  in_block_.push_back(false);
  int32_t index = 0;
  try {
    index = list_.Add(Item.get());
  } catch (...) {
    in_block_.pop_back();
    throw;
  }
  static_cast<void>(Item.release());
  return index;
}

void TFoundFileList::AddBlock(const std::shared_ptr<FoundFileBlock>& block, size_t first, size_t count) {
  if (count == 0) return;
  // Held before any of its records is listed, so that none is ever listed unheld.
  if (blocks_.empty() || blocks_.back() != block) blocks_.push_back(block);
  for (size_t i = first; i < first + count; ++i) {
    in_block_.push_back(true);
    try {
      list_.Add(&block->At(i));
    } catch (...) {
      in_block_.pop_back();
      throw;
    }
  }
}

void TFoundFileList::Clear() {
  for (int32_t i = list_.Count() - 1; i >= 0; --i)
    if (!in_block_[static_cast<size_t>(i)]) delete static_cast<TFoundFile*>(list_.Get(i));
  list_.Clear();
  in_block_.clear();
  blocks_.clear();
}

void TFoundFileList::Delete(int32_t Index) {
  TFoundFile* old = GetItem(Index);
  list_.Delete(Index);
  Free(Index, old);
  in_block_.erase(in_block_.begin() + Index);
}

void TFoundFileList::Assign(const rtl::TPersistent* Source) {
  if (Source == nullptr || !Source->Is<TFoundFileList>()) {
    rtl::TPersistent::Assign(Source);
    return;
  }
  // Clearing first and then copying from itself would lose every record.
  if (Source == this) return;
  const auto& from = static_cast<const TFoundFileList&>(*Source);
  Clear();
  const int32_t count = from.Count();
  for (int32_t i = 0; i < count; ++i) {
    auto copy = std::make_unique<TFoundFile>();
    copy->Assign(from.GetItem(i));
    Add(std::move(copy));
  }
}

}  // namespace quillon
