/*
 * Checks a container that keeps rows of texts, each row with its own number of columns, packed
 * into a shared arena. The tests append rows, add, replace and remove texts by row and column, and
 * read them back. The newest row can grow where it stands, while changing an older one may move
 * its record. They therefore look for lost neighbours, for sources that point into the arena
 * itself and for space that is never reclaimed.
 */
#include "compact_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon::vcl {
namespace {

// Copies the texts into strings of their own, so a row is compared whole, its number of columns
// included.
std::vector<std::string> RowTexts(const TCompactRows& rows, size_t row) {
  std::vector<std::string> out;
  for (size_t c = 0; c < rows.TextCount(row); ++c) out.emplace_back(rows.Text(row, c));
  return out;
}

TEST(CompactRows, AppendFillsRowsInOrder) {
  TCompactRows rows;
  // Append returns the index of the new row, which starts without texts.
  EXPECT_EQ(rows.Append(), 0u);
  EXPECT_EQ(rows.Append(), 1u);
  rows.AppendText(0, "name");
  rows.AppendText(0, "");
  rows.AppendText(0, "/tmp/name");
  rows.AppendText(1, "other");
  ASSERT_EQ(rows.Count(), 2u);
  EXPECT_EQ(RowTexts(rows, 0), (std::vector<std::string>{"name", "", "/tmp/name"}));
  EXPECT_EQ(RowTexts(rows, 1), (std::vector<std::string>{"other"}));
  EXPECT_EQ(rows.Text(1, 5), "");  // past the row's texts
}

TEST(CompactRows, SetTextPadsReplacesAndMovesOlderRows) {
  TCompactRows rows;
  rows.Append();
  rows.Append();
  rows.AppendText(1, "b");
  // The row is still empty, so setting column 2 must first fill columns 0 and 1 with empty texts;
  // column 1 stays empty to the end.
  rows.SetText(0, 2, "third");  // row 0 is not the newest: its record moves
  rows.SetText(1, 0, "a much longer text than before");
  rows.SetText(0, 0, "x");
  EXPECT_EQ(RowTexts(rows, 0), (std::vector<std::string>{"x", "", "third"}));
  EXPECT_EQ(RowTexts(rows, 1), (std::vector<std::string>{"a much longer text than before"}));
}

TEST(CompactRows, TextCopiedFromTheArenaItself) {
  TCompactRows rows;
  rows.Append();
  rows.AppendText(0, "source");
  // Makes row 0 an older row, so that the next change to it cannot simply extend it in place.
  rows.Append();
  rows.SetText(0, 1, rows.Text(0, 0));  // forces a move while the source points into the old record
  EXPECT_EQ(RowTexts(rows, 0), (std::vector<std::string>{"source", "source"}));
}

TEST(CompactRows, LongTextsAndManyColumns) {
  TCompactRows rows;
  const std::string big(700 * 1024, 'z');  // larger than one arena chunk
  rows.Append();
  rows.AppendText(0, big);
  rows.Append();
  // A varint byte carries 7 bits of the value, so one byte reaches 127 and 300 columns need a
  // second. Reading columns 0 and 299 shows that the texts are found behind the longer count.
  for (int c = 0; c < 300; ++c) rows.AppendText(1, std::to_string(c));  // count needs two varint bytes
  EXPECT_EQ(rows.Text(0, 0), big);
  ASSERT_EQ(rows.TextCount(1), 300u);
  EXPECT_EQ(rows.Text(1, 0), "0");
  EXPECT_EQ(rows.Text(1, 299), "299");
}

TEST(CompactRows, DeleteTruncateClear) {
  TCompactRows rows;
  for (int r = 0; r < 3; ++r) {
    rows.Append();
    rows.AppendText(static_cast<size_t>(r), "r" + std::to_string(r));
    rows.AppendText(static_cast<size_t>(r), "s");
  }
  // The rows behind the deleted one move down by one, so r1 is now row 0 and r2 is row 1.
  rows.Delete(0);
  ASSERT_EQ(rows.Count(), 2u);
  EXPECT_EQ(rows.Text(0, 0), "r1");
  EXPECT_EQ(rows.Text(1, 0), "r2");
  // The second argument is the number of texts kept from the start of the row. With 0 the row
  // stays and has no texts.
  rows.TruncateTexts(0, 1);
  EXPECT_EQ(RowTexts(rows, 0), (std::vector<std::string>{"r1"}));
  rows.TruncateTexts(1, 0);
  EXPECT_EQ(rows.TextCount(1), 0u);
  rows.Clear();
  EXPECT_EQ(rows.Count(), 0u);
  // Numbering starts again at 0 after Clear, and the container can be used again.
  EXPECT_EQ(rows.Append(), 0u);
}

TEST(CompactRows, RewritingOldRowsReclaimsSpace) {
  TCompactRows rows;
  for (int r = 0; r < 1000; ++r) {
    rows.Append();
    rows.AppendText(static_cast<size_t>(r), std::string(100, 'a'));
  }
  const size_t before = rows.BytesReserved();
  // Every rewrite of an older row moves it; without compaction the arena would grow about fiftyfold.
  for (int pass = 0; pass < 50; ++pass)
    for (size_t r = 0; r < 1000; ++r)
      rows.SetText(r, 0, std::string(100, static_cast<char>('b' + pass % 20)));
  // The fifty passes write 50 x 1000 x 100 = 5,000,000 bytes of text. The limit is four times the
  // first reserve plus 524,288 bytes, so it leaves room for slack but not for keeping every old
  // record.
  EXPECT_LT(rows.BytesReserved(), 4 * before + 2 * 256 * 1024);
  // The last pass is 49, and 49 % 20 = 9 makes its letter 'k'. The first and last rows must both
  // hold it, so reclaiming space lost no row's newest text.
  EXPECT_EQ(rows.Text(999, 0), std::string(100, static_cast<char>('b' + 49 % 20)));
  EXPECT_EQ(rows.Text(0, 0), std::string(100, static_cast<char>('b' + 49 % 20)));
}

}  // namespace
}  // namespace quillon::vcl
