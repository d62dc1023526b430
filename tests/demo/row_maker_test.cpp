// Rows made on several threads come in the order the records were added, all of them by Finish, and a
// cancelled maker ends without handing on the rest.
#include "row_maker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon::demo {
namespace {

// The record of file number i, in `file`.
const TFoundFile& Record(TFoundFile& file, int i) {
  file.Name = "f" + std::to_string(i);
  file.FullName = "/data/" + file.Name;
  file.LastWriteDate = 45000.0 + i / 1000.0;  // a different date now and then, as in a real folder
  return file;
}

TEST(RowMaker, RowsComeInTheOrderOfTheRecords) {
  constexpr int kRecords = 20000;
  std::vector<std::string> names;
  TRowMaker maker(4, [&](std::vector<RowTexts>& rows) {
    for (const RowTexts& row : rows) names.push_back(row.Caption);
  });
  TFoundFile file;
  for (int i = 0; i < kRecords; ++i) maker.Add(Record(file, i));
  maker.Finish();
  ASSERT_EQ(names.size(), static_cast<size_t>(kRecords));
  for (int i = 0; i < kRecords; ++i) ASSERT_EQ(names[static_cast<size_t>(i)], "f" + std::to_string(i));
}

TEST(RowMaker, ACancelledMakerEndsAndAddsNothingMore) {
  size_t rows_handed = 0;
  TRowMaker maker(2, [&](std::vector<RowTexts>& rows) { rows_handed += rows.size(); });
  TFoundFile file;
  for (int i = 0; i < 1000; ++i) maker.Add(Record(file, i));
  maker.Cancel();
  const size_t after_cancel = rows_handed;
  maker.Add(Record(file, 1000));  // dropped, and never waits
  maker.Cancel();
  EXPECT_LE(after_cancel, 1000u);
  EXPECT_EQ(rows_handed, after_cancel);
}

TEST(RowMaker, TheThreadsLeaveTheWalkMostProcessors) {
  EXPECT_EQ(TRowMaker::ThreadsFor(1), 1u);
  EXPECT_EQ(TRowMaker::ThreadsFor(15), 3u);
  EXPECT_EQ(TRowMaker::ThreadsFor(64), 4u);
}

}  // namespace
}  // namespace quillon::demo
