/*
 * Packs each row's texts into one record inside large chunks of memory, with one 64-bit reference
 * per row in refs_. A record holds the number of texts and then each text's length and bytes, the
 * numbers written as varints. An edit reuses the record's place when it can; otherwise a new
 * record is written and the old bytes count as waste until Compact copies the live records into
 * new chunks. Views returned by Text point into the chunks, so a later change to the rows may
 * invalidate them.
 */
#include "compact_rows.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quillon::vcl {

namespace {

constexpr size_t kChunkBytes = 256 * 1024;

// Seven bits go into a byte: 127 needs one byte, 128 two and 16384 three.
size_t VarintSize(size_t v) {
  size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

// Lowest seven bits first, with the high bit set while more bytes follow: 300 becomes 0xAC 0x02.
// Returns the position after the last byte.
char* PutVarint(char* out, size_t v) {
  while (v >= 0x80) {
    *out++ = static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  *out++ = static_cast<char>(v);
  return out;
}

// Checks no end, so the input must point at a number written by PutVarint.
const char* GetVarint(const char* in, size_t& v) {
  v = 0;
  int shift = 0;
  for (;;) {
    const auto byte = static_cast<unsigned char>(*in++);
    v |= size_t{byte & 0x7fu} << shift;
    if ((byte & 0x80u) == 0) return in;
    shift += 7;
  }
}

// Decodes a record into views of its texts.
void Decode(const char* record, std::vector<std::string_view>& texts) {
  size_t count = 0;
  const char* p = GetVarint(record, count);
  texts.clear();
  texts.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    size_t len = 0;
    p = GetVarint(p, len);
    texts.emplace_back(p, len);
    p += len;
  }
}

// Must agree exactly with what Encode writes, because buffers are sized by it. The texts "ab" and
// "" take 1 + (1 + 2) + 1 = 5 bytes.
size_t EncodedSize(const std::vector<std::string_view>& texts) {
  size_t n = VarintSize(texts.size());
  for (const auto& t : texts) n += VarintSize(t.size()) + t.size();
  return n;
}

void Encode(const std::vector<std::string_view>& texts, char* out) {
  out = PutVarint(out, texts.size());
  for (const auto& t : texts) {
    out = PutVarint(out, t.size());
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!t.empty()) std::memcpy(out, t.data(), t.size());
    out += t.size();
  }
}

}  // namespace

// The upper half of a reference is the chunk number and the lower half the byte offset:
// 0x0000000200000010 is offset 16 in chunk 2.
const char* TCompactRows::RecordAt(uint64_t ref) const {
  return chunks_[ref >> 32].data.get() + (ref & 0xffffffffu);
}

// The size is not stored in the record, so it is found by walking over the texts.
size_t TCompactRows::RecordSize(const char* record) const {
  size_t count = 0;
  const char* p = GetVarint(record, count);
  for (size_t i = 0; i < count; ++i) {
    size_t len = 0;
    p = GetVarint(p, len);
    p += len;
  }
  return static_cast<size_t>(p - record);
}

char* TCompactRows::Reserve(size_t bytes, uint64_t& ref) {
  // A record lies within a single chunk. If the last one lacks room, its remaining bytes stay
  // unused and a new chunk begins, made larger than usual when the record needs it.
  if (chunks_.empty() || chunks_.back().size - chunks_.back().used < bytes) {
    Chunk chunk;
    chunk.size = static_cast<uint32_t>(std::max(kChunkBytes, bytes));
    chunk.data = std::make_unique_for_overwrite<char[]>(chunk.size);
    chunks_.push_back(std::move(chunk));
  }
  Chunk& last = chunks_.back();
  ref = MakeRef(chunks_.size() - 1, last.used);
  char* out = last.data.get() + last.used;
  last.used += static_cast<uint32_t>(bytes);
  live_ += bytes;
  return out;
}

uint64_t TCompactRows::Store(const std::vector<std::string_view>& texts) {
  uint64_t ref = 0;
  char* out = Reserve(EncodedSize(texts), ref);
  Encode(texts, out);
  return ref;
}

// A single zero byte is a complete record: a count of 0 and no texts.
size_t TCompactRows::Append() {
  uint64_t ref = 0;
  *Reserve(1, ref) = 0;
  refs_.push_back(ref);
  return refs_.size() - 1;
}

size_t TCompactRows::TextCount(size_t row) const {
  size_t count = 0;
  GetVarint(RecordAt(refs_[row]), count);
  return count;
}

std::string_view TCompactRows::Text(size_t row, size_t column) const {
  size_t count = 0;
  const char* p = GetVarint(RecordAt(refs_[row]), count);
  // A column the row does not have reads as empty, just like a stored empty text.
  if (column >= count) return {};
  for (size_t i = 0;; ++i) {
    size_t len = 0;
    p = GetVarint(p, len);
    if (i == column) return {p, len};
    p += len;
  }
}

void TCompactRows::SetText(size_t row, size_t column, std::string_view text) {
  const uint64_t ref = refs_[row];
  const size_t chunk = ref >> 32;
  const size_t offset = ref & 0xffffffffu;
  char* record = chunks_[chunk].data.get() + offset;
  size_t count = 0;
  GetVarint(record, count);
  const size_t size = RecordSize(record);
  Chunk& c = chunks_[chunk];
  // The record is the last one in its chunk, so it can grow into the free space without touching
  // another row.
  const bool at_tail = offset + size == c.used;

  // The path that fills a list: one more text on the newest row, written where the row ends.
  const size_t extra = VarintSize(text.size()) + text.size();
  // The count must keep its varint width, because going from 127 to 128 texts would need a second
  // byte and shift the record. Adding "abc" to a row of 3 texts writes 4 bytes at the end and
  // changes the count to 4.
  if (column == count && at_tail && VarintSize(count + 1) == VarintSize(count) && c.size - c.used >= extra) {
    PutVarint(record, count + 1);
    char* out = PutVarint(record + size, text.size());
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    c.used += static_cast<uint32_t>(extra);
    live_ += extra;
    return;
  }

  std::vector<std::string_view> texts;
  Decode(record, texts);
  // Columns skipped over become empty texts: writing column 3 of a row with one text creates
  // columns 1 and 2 as well.
  if (column >= texts.size()) texts.resize(column + 1);
  // The new text may live in this very arena (a caller copying one column to another), so keep a copy
  // until the record has been written.
  const std::string owned(text);
  texts[column] = owned;
  const size_t new_size = EncodedSize(texts);
  if (at_tail && c.size - offset >= new_size) {
    // The views in texts point into the record about to be overwritten, so the new form is built
    // elsewhere first.
    std::string scratch(new_size, '\0');
    Encode(texts, scratch.data());
    std::memcpy(record, scratch.data(), new_size);
    c.used = static_cast<uint32_t>(offset + new_size);
    live_ = live_ - size + new_size;
    return;
  }
  std::string scratch(new_size, '\0');
  Encode(texts, scratch.data());
  uint64_t new_ref = 0;
  // Reserve may enlarge the chunks_ vector and leave the reference c dangling; c must not be used
  // from here on.
  char* out = Reserve(new_size, new_ref);
  std::memcpy(out, scratch.data(), new_size);
  refs_[row] = new_ref;
  live_ -= size;
  wasted_ += size;
  Compact();
}

// Here column is the number of texts to keep; a row that has no more than that is left unchanged.
void TCompactRows::TruncateTexts(size_t row, size_t column) {
  if (column >= TextCount(row)) return;
  std::vector<std::string_view> texts;
  char* record = chunks_[refs_[row] >> 32].data.get() + (refs_[row] & 0xffffffffu);
  const size_t size = RecordSize(record);
  Decode(record, texts);
  texts.resize(column);
  // A shorter record always fits where the old one was.
  const size_t new_size = EncodedSize(texts);
  std::string scratch(new_size, '\0');
  Encode(texts, scratch.data());
  std::memcpy(record, scratch.data(), new_size);
  live_ = live_ - size + new_size;
  // The chunk's used mark stays put, so the freed bytes become waste and a record that was last in
  // its chunk no longer counts as being at the tail.
  wasted_ += size - new_size;
  Compact();
}

void TCompactRows::Delete(size_t row) {
  const size_t size = RecordSize(RecordAt(refs_[row]));
  // Later rows move down by one, so row numbers held by callers then mean other rows.
  refs_.erase(refs_.begin() + static_cast<std::ptrdiff_t>(row));
  live_ -= size;
  wasted_ += size;
  Compact();
}

void TCompactRows::Clear() {
  refs_.clear();
  refs_.shrink_to_fit();
  chunks_.clear();
  live_ = 0;
  wasted_ = 0;
}

void TCompactRows::Compact() {
  // Waits until waste reaches both one chunk size and the live size, so the copying stays in
  // proportion to the edits behind it. With 100 KiB live it starts at 256 KiB of waste, with 1 MiB
  // live at 1 MiB.
  if (wasted_ < kChunkBytes || wasted_ < live_) return;
  // The old chunks stay alive in this local until the function returns, because the decoded views
  // point into them while Store writes the copies.
  std::vector<Chunk> old = std::move(chunks_);
  chunks_.clear();
  live_ = 0;
  wasted_ = 0;
  std::vector<std::string_view> texts;
  for (uint64_t& ref : refs_) {
    Decode(old[ref >> 32].data.get() + (ref & 0xffffffffu), texts);
    ref = Store(texts);
  }
}

// Counts reserved and not used memory: the capacity of refs_ and the full size of the chunks,
// including waste and free space.
size_t TCompactRows::BytesReserved() const {
  size_t n = refs_.capacity() * sizeof(uint64_t);
  for (const auto& c : chunks_) n += c.size;
  return n;
}

}  // namespace quillon::vcl
