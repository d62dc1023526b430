// Rows of short texts held compactly: the storage behind the report list view.
//
// Every row is one record in a chunked byte arena (a varint count of texts, then each text as a varint
// length and its bytes), and the table keeps one 8-byte reference per row. A row costs its texts plus
// about one byte per text and eight per row; there is no object, allocation or string header per row or
// per text. Appending to the newest row writes in place; changing an older row moves its record to the end
// of the arena, and the space left behind is reclaimed once it outweighs the live records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "quillon/vcl_export.h"

namespace quillon::vcl {

class QUILLON_VCL_EXPORT TCompactRows {
 public:
  TCompactRows() = default;
  TCompactRows(const TCompactRows&) = delete;
  TCompactRows& operator=(const TCompactRows&) = delete;

  // Number of rows.
  size_t Count() const { return refs_.size(); }

  // Appends an empty row (no texts) and returns its index.
  size_t Append();

  // Number of texts in the row. The row index must be below Count().
  size_t TextCount(size_t row) const;

  // The text at column; empty when the row holds fewer texts. The view stays valid until the next change
  // of any row. The row index must be below Count().
  std::string_view Text(size_t row, size_t column) const;

  // Stores text at column, first padding the row with empty texts up to column.
  void SetText(size_t row, size_t column, std::string_view text);

  // Appends text after the row's last text.
  void AppendText(size_t row, std::string_view text) { SetText(row, TextCount(row), text); }

  // Removes the row's texts from column on (so TruncateTexts(row, 0) empties it).
  void TruncateTexts(size_t row, size_t column);

  // Removes one row; the rows behind it move up by one.
  void Delete(size_t row);

  // Removes every row and frees the arena.
  void Clear();

  // Bytes held by the arena and the row table, for benchmarks and tests of compaction.
  size_t BytesReserved() const;

 private:
  struct Chunk {
    std::unique_ptr<char[]> data;
    uint32_t size = 0;
    uint32_t used = 0;
  };
  static uint64_t MakeRef(size_t chunk, size_t offset) { return (uint64_t{chunk} << 32) | offset; }
  const char* RecordAt(uint64_t ref) const;
  size_t RecordSize(const char* record) const;
  // Writes a record of the given texts at the end of the arena and returns its reference.
  uint64_t Store(const std::vector<std::string_view>& texts);
  char* Reserve(size_t bytes, uint64_t& ref);
  void Compact();

  std::vector<Chunk> chunks_;
  std::vector<uint64_t> refs_;
  size_t live_ = 0;    // bytes of records still referenced
  size_t wasted_ = 0;  // bytes of records left behind by changes and deletions
};

}  // namespace quillon::vcl
