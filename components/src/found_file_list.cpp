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

void TFoundFileList::SetItem(int32_t Index, std::unique_ptr<TFoundFile> Value) {
  TFoundFile* old = GetItem(Index);  // the index error comes before anything changes
  if (old == Value.get()) {
    // The place already holds this record: freeing it first would leave a freed record in
    // the list, so nothing changes and the list keeps its one ownership.
    static_cast<void>(Value.release());
    return;
  }
  list_.Put(Index, Value.release());
  delete old;
}

int32_t TFoundFileList::Add(std::unique_ptr<TFoundFile> Item) {
  const int32_t index = list_.Add(Item.get());
  static_cast<void>(Item.release());
  return index;
}

void TFoundFileList::Clear() {
  for (int32_t i = list_.Count() - 1; i >= 0; --i) delete static_cast<TFoundFile*>(list_.Get(i));
  list_.Clear();
}

void TFoundFileList::Delete(int32_t Index) {
  TFoundFile* old = GetItem(Index);
  list_.Delete(Index);
  delete old;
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
