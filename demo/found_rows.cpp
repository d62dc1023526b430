/*
 * Packs found files into large chunks of memory and turns them back into records or row texts on
 * demand. Append stores a file's fixed fields and names in one piece and copies the folder only
 * when it differs from the previous row's. Blocks of pointers lead from a row number to its piece,
 * and neither moves once placed. That lets one thread append while another reads: the count is
 * raised last, so rows below a count the reader has seen are complete.
 */
#include "found_rows.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace quillon::demo {

namespace {
constexpr size_t kChunkBytes = 1 << 20;
constexpr size_t kAlign = 8;

enum Flag : uint16_t {
  kReadOnly = 1 << 0,
  kHidden = 1 << 1,
  kSysFile = 1 << 2,
  kVolumeId = 1 << 3,
  kDirectory = 1 << 4,
  kArchive = 1 << 5,
  kTemporary = 1 << 6,
  kCompressed = 1 << 7,
  // The full name does not end in the name: `folder` holds the whole full name.
  kWholeFullName = 1 << 8,
};
// An empty text never touches the pointer, which may be null for an empty folder.
void AssignText(std::string& to, const char* text, size_t length) {
  if (length == 0)
    to.clear();
  else
    to.assign(text, length);
}

}  // namespace

// A row: its fixed fields, then the bytes of its name and short name.
struct TFoundRows::Head {
  int64_t size;
  rtl::TDateTime creation, last_write, last_access;
  const char* folder;  // the full name without the name (shared by the rows of one folder)
  uint32_t folder_length;
  uint32_t name_length;
  uint32_t short_length;
  uint16_t flags;
  // The texts follow the head directly and have no terminating zero, so they are read by their
  // stored lengths.
  const char* Name() const { return reinterpret_cast<const char*>(this + 1); }
  const char* ShortName() const { return Name() + name_length; }
};

// The table of blocks gets its full size at once; growing it later would move it under a reader on
// another thread.
TFoundRows::TFoundRows() : blocks_(std::make_unique<std::unique_ptr<const Head*[]>[]>(kBlocks)) {}

TFoundRows::~TFoundRows() = default;

char* TFoundRows::Reserve(size_t bytes) {
  // Rounds up to a multiple of 8, so 61 bytes take 64 and the next piece starts aligned for a
  // Head.
  bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
  if (bytes > free_left_) {
    // What is left of the old chunk is given up. A request above kChunkBytes gets a chunk of
    // exactly its size, which leaves nothing free, so the next piece opens another.
    const size_t size = std::max(bytes, kChunkBytes);
    chunks_.push_back(std::unique_ptr<char[]>(new char[size]));  // not zeroed: only bytes written are read
    bytes_reserved_ += size;
    free_ = chunks_.back().get();
    free_left_ = size;
  }
  char* at = free_;
  free_ += bytes;
  free_left_ -= bytes;
  return at;
}

void TFoundRows::Append(const TFoundFile& record) {
  const size_t row = count_.load(std::memory_order_relaxed);
  // Once the list is full, further files are dropped without an error.
  if (row >= kMostRows) return;
  const std::string_view full = record.FullName;
  const std::string_view name = record.Name;
  uint16_t flags = (record.ROnly ? kReadOnly : 0) | (record.Hidden ? kHidden : 0) |
                   (record.SysFile ? kSysFile : 0) | (record.VolumeId ? kVolumeId : 0) |
                   (record.Directory ? kDirectory : 0) | (record.Archive ? kArchive : 0) |
                   (record.Temporary ? kTemporary : 0) | (record.Compressed ? kCompressed : 0);
  std::string_view folder = full;
  // For "/home/a/x.txt" with the name "x.txt" the folder kept is "/home/a/", separator included,
  // so that Get can simply join the two.
  if (full.size() >= name.size() && full.substr(full.size() - name.size()) == name)
    folder = full.substr(0, full.size() - name.size());
  else
    flags |= kWholeFullName;
  // Compared with the last folder only: coming back to an earlier one stores it a second time.
  if (folder != last_folder_) {
    char* copy = Reserve(folder.size());
    if (!folder.empty()) std::memcpy(copy, folder.data(), folder.size());
    last_folder_ = std::string_view(copy, folder.size());
  }
  const std::string_view short_name = record.ShortName;
  char* at = Reserve(sizeof(Head) + name.size() + short_name.size());
  // Built in place inside a chunk that is freed as plain bytes. No destructor runs for a Head, so
  // its fields must not own anything.
  Head* head = new (at) Head{.size = record.Size,
                             .creation = record.CreationDate,
                             .last_write = record.LastWriteDate,
                             .last_access = record.LastAccessDate,
                             .folder = last_folder_.data(),
                             .folder_length = static_cast<uint32_t>(last_folder_.size()),
                             .name_length = static_cast<uint32_t>(name.size()),
                             .short_length = static_cast<uint32_t>(short_name.size()),
                             .flags = flags};
  char* text = at + sizeof(Head);
  if (!name.empty()) std::memcpy(text, name.data(), name.size());
  if (!short_name.empty()) std::memcpy(text + name.size(), short_name.data(), short_name.size());
  std::unique_ptr<const Head*[]>& block = blocks_[row / kBlockRows];
  // A block is allocated with its first row, so a short list pays for few of them.
  if (!block) {
    block = std::make_unique<const Head*[]>(kBlockRows);
    bytes_reserved_ += kBlockRows * sizeof(const Head*);
  }
  block[row % kBlockRows] = head;
  // Published after everything above was written, for readers on other threads.
  count_.store(row + 1, std::memory_order_release);
}

const TFoundRows::Head& TFoundRows::At(size_t row) const {
  // Nothing is checked here: a row at or beyond the count would reach an unset pointer or a
  // missing block.
  return *blocks_[row / kBlockRows][row % kBlockRows];
}

void TFoundRows::Get(size_t row, TFoundFile& record) const {
  const Head& head = At(row);
  AssignText(record.Name, head.Name(), head.name_length);
  AssignText(record.FullName, head.folder, head.folder_length);
  // Name has to be filled before this, as the full name is rebuilt from it.
  if (!(head.flags & kWholeFullName)) record.FullName += record.Name;
  AssignText(record.ShortName, head.ShortName(), head.short_length);
  record.Size = head.size;
  record.CreationDate = head.creation;
  record.LastWriteDate = head.last_write;
  record.LastAccessDate = head.last_access;
  record.ROnly = head.flags & kReadOnly;
  record.Hidden = head.flags & kHidden;
  record.SysFile = head.flags & kSysFile;
  record.VolumeId = head.flags & kVolumeId;
  record.Directory = head.flags & kDirectory;
  record.Archive = head.flags & kArchive;
  record.Temporary = head.flags & kTemporary;
  record.Compressed = head.flags & kCompressed;
}

RowTexts TFoundRows::Row(size_t row, TDateTexts& dates) const {
  TFoundFile record;
  Get(row, record);
  return FoundFileRow(record, dates);
}

}  // namespace quillon::demo
