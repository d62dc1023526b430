// The record that the file finder makes for every entry it accepts, and the list that owns
// such records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quillon/components_export.h"
#include "quillon/rtl/datetime.h"
#include "quillon/rtl/list.h"
#include "quillon/rtl/persistent.h"

namespace quillon {

// One found entry: its names, size, times (local time) and attribute flags. Its fields are
// also its published properties, read and written directly.
class QUILLON_COMPONENTS_EXPORT TFoundFile : public rtl::TPersistent {
  QUILLON_CLASS(TFoundFile)

 public:
  TFoundFile() = default;

  std::string Name;       // the entry's name, without directory
  std::string FullName;   // the directory, ending in "/" ("\" on Windows), followed by the name
  std::string ShortName;  // the alternate short name; empty when the system reports none
  int64_t Size = 0;       // bytes
  rtl::TDateTime CreationDate = 0.0;
  rtl::TDateTime LastWriteDate = 0.0;
  rtl::TDateTime LastAccessDate = 0.0;
  bool Archive = false;
  bool Compressed = false;
  bool Directory = false;
  bool Hidden = false;
  bool ROnly = false;
  bool SysFile = false;
  bool Temporary = false;
  bool VolumeId = false;

  // Copies all fields from another TFoundFile (or a class derived from it); from itself it
  // changes nothing. Any other source, or none, fails with EConvertError "Cannot assign a
  // <class or nil> to a TFoundFile" and leaves the record as it was.
  void Assign(const rtl::TPersistent* Source) override;

  // Empties the names, sets Size to 0, each date to what StrToDate makes of "01/01/00" (under
  // the process's format settings), and every flag to False. Where the short-date format
  // rejects that text, the EConvertError of the parser ends it after the names and the size.
  void Clear();
};

// Records made side by side in one allocation and freed together: a search that makes a
// record per entry costs one allocation per few hundred records instead of one each. One
// thread makes the records; once it has handed some over (through a lock), others may read
// and change those while it makes more.
class QUILLON_COMPONENTS_EXPORT FoundFileBlock {
 public:
  // Room for `capacity` records; none made yet.
  explicit FoundFileBlock(size_t capacity);
  ~FoundFileBlock();  // destroys every record made in it
  FoundFileBlock(const FoundFileBlock&) = delete;
  FoundFileBlock& operator=(const FoundFileBlock&) = delete;

  // The record to fill next: made when first asked for, and the same one until Keep.
  // Only while Full() is false.
  TFoundFile& Next();
  // Keeps the record Next gave as the block's next one.
  void Keep() { ++kept_; }
  bool Full() const { return kept_ == capacity_; }
  // Records kept so far, in the order kept.
  size_t Size() const { return kept_; }
  TFoundFile& At(size_t index) const { return records_.get()[index]; }

 private:
  struct FreeStorage {
    void operator()(TFoundFile* records) const;
  };
  std::unique_ptr<TFoundFile, FreeStorage> records_;
  size_t capacity_;
  size_t made_ = 0;  // records constructed: those kept, and perhaps one more
  size_t kept_ = 0;
};

// An ordered list that owns its records: it frees every record it holds when the record is
// replaced, deleted or cleared, and when the list is destroyed.
class QUILLON_COMPONENTS_EXPORT TFoundFileList : public rtl::TPersistent {
  QUILLON_CLASS(TFoundFileList)

 public:
  TFoundFileList() = default;
  ~TFoundFileList() override;

  // The record at `Index`; the list keeps it. EListError "List index out of bounds (%d)"
  // outside 0..Count-1.
  TFoundFile* GetItem(int32_t Index) const;
  TFoundFile* Items(int32_t Index) const { return GetItem(Index); }
  TFoundFile* operator[](int32_t Index) const { return GetItem(Index); }

  // Frees the record at `Index` and stores `Value` there; the list owns it from then on.
  // Storing the record that the place already holds changes nothing. A bad index fails with
  // the index error before anything is freed or stored (`Value` is then freed with the call).
  void SetItem(int32_t Index, std::unique_ptr<TFoundFile> Value);

  int32_t GetCount() const { return list_.Count(); }
  int32_t Count() const { return list_.Count(); }

  // Appends `Item`, takes ownership of it, and returns its position.
  int32_t Add(std::unique_ptr<TFoundFile> Item);
  // Appends the `count` records of `block` from `first` on, in its order, and holds the block
  // until the list is cleared or destroyed: a record of it that is replaced or deleted gives
  // up its texts at once, its place in the block with the block.
  void AddBlock(const std::shared_ptr<FoundFileBlock>& block, size_t first, size_t count);
  // Frees every record (those it owns alone from the last to the first, then the blocks it
  // holds) and empties the list.
  void Clear();
  // Frees the record at `Index` and closes the gap; the index error outside 0..Count-1.
  void Delete(int32_t Index);

  // Makes this list a deep copy of another TFoundFileList (or a class derived from it): new
  // records equal field by field, sharing nothing. From itself it changes nothing. Any other
  // source, or none, fails with EConvertError "Cannot assign a <class or nil> to a
  // TFoundFileList" and leaves the list as it was.
  void Assign(const rtl::TPersistent* Source) override;

 private:
  // Gives up a record that the list no longer holds.
  void Free(int32_t index, TFoundFile* record);

  rtl::TList list_;             // of TFoundFile*, owned alone or through a block
  std::vector<bool> in_block_;  // per record: whether one of blocks_ holds it
  std::vector<std::shared_ptr<FoundFileBlock>> blocks_;
};

}  // namespace quillon
