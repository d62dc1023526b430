// The files a search found, held compactly for the demo's list: per file only what its row shows (names,
// size, dates, flags), with the folder part of the full names kept once for all the files of a folder.
// The row texts are made from it when a row is shown, so a million files cost their bytes and no texts.
//
// One thread appends while others read the rows appended so far: a row never moves or changes once
// written, and Count() tells how many are complete.
//
//   TFoundRows rows;
//   search thread:  rows.Append(record);
//   any thread:     for (size_t i = 0; i < rows.Count(); ++i) show(rows.Row(i, dates));
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "demo_texts.h"
#include "quillon/found_file.h"

namespace quillon::demo {

class TFoundRows {
 public:
  TFoundRows();
  ~TFoundRows();
  TFoundRows(const TFoundRows&) = delete;
  TFoundRows& operator=(const TFoundRows&) = delete;

  // The most rows held, as many as a list view can show; Append drops rows past it.
  static constexpr size_t kMostRows = (size_t{1} << 31) - 1;

  // Keeps a copy of the record's fields as the next row. For one thread at a time.
  void Append(const TFoundFile& record);

  // The rows appended and complete so far; any thread.
  size_t Count() const { return count_.load(std::memory_order_acquire); }

  // Fills `record` with the fields of a row below Count(); any thread.
  void Get(size_t row, TFoundFile& record) const;

  // The texts of a row below Count(), as FoundFileRow makes them from its record.
  RowTexts Row(size_t row, TDateTexts& dates) const;

  // Bytes taken by the rows, for benchmarks.
  size_t BytesReserved() const { return bytes_reserved_; }

 private:
  struct Head;
  static constexpr size_t kBlockRows = size_t{1} << 16;
  const Head& At(size_t row) const;
  // Room for `bytes` in the arena, 8-byte aligned; never moves afterwards.
  char* Reserve(size_t bytes);

  // Rows: blocks of kBlockRows pointers to their heads, made as needed and never moved.
  static constexpr size_t kBlocks = kMostRows / kBlockRows + 1;
  std::unique_ptr<std::unique_ptr<const Head*[]>[]> blocks_;
  std::atomic<size_t> count_{0};

  // The appending thread's own: the arena's chunks and the folder of the last row.
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* free_ = nullptr;
  size_t free_left_ = 0;
  std::string_view last_folder_;
  size_t bytes_reserved_ = 0;
};

}  // namespace quillon::demo
