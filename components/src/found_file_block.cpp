/*
 * Keeps found-file records in one raw allocation and constructs each only when it is first asked
 * for, so destruction covers just the first made_ slots.
 */
#include <new>

#include "quillon/found_file.h"

namespace quillon {

FoundFileBlock::FoundFileBlock(size_t capacity)
    : records_(static_cast<TFoundFile*>(::operator new(capacity * sizeof(TFoundFile)))),
      capacity_(capacity) {}

FoundFileBlock::~FoundFileBlock() {
  for (size_t i = made_; i > 0; --i) records_.get()[i - 1].~TFoundFile();
}

void FoundFileBlock::FreeStorage::operator()(TFoundFile* records) const {
  ::operator delete(static_cast<void*>(records));
}

// Until the record is kept, further calls return the same one with its old contents.
TFoundFile& FoundFileBlock::Next() {
  if (made_ == kept_) {
    new (records_.get() + made_) TFoundFile();
    ++made_;
  }
  return records_.get()[kept_];
}

}  // namespace quillon
