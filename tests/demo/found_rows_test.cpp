// The found files behind the demo's list: every field comes back as it went in, whatever the names, and
// rows appended on one thread read on another are whole.
#include "found_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "quillon/rtl/datetime.h"

namespace quillon::demo {
namespace {

// Records are objects of the component model, not values: the test keeps them by pointer.
using Files = std::vector<std::unique_ptr<TFoundFile>>;

TFoundFile& Add(Files& files, const std::string& folder, const std::string& name) {
  auto& file = *files.emplace_back(std::make_unique<TFoundFile>());
  file.FullName = folder + name;
  file.Name = name;
  return file;
}

// Every field of a record, to compare two at once.
auto Fields(const TFoundFile& f) {
  return std::tuple(f.Name, f.FullName, f.ShortName, f.Size, f.CreationDate, f.LastWriteDate,
                    f.LastAccessDate, RowAttributeText(f));
}

TEST(FoundRows, EveryFieldComesBack) {
  Files files;
  TFoundFile& a = Add(files, "/data/", "a.txt");
  a.Size = 5368709120;
  a.CreationDate = rtl::EncodeDate(2021, 3, 4);
  a.LastWriteDate = rtl::EncodeDate(2021, 3, 4) + rtl::EncodeTime(12, 34, 56, 0);
  a.LastAccessDate = -693593.5;  // before 1899, in the year 1
  a.ROnly = a.Archive = true;
  TFoundFile& b = Add(files, "/data/", "b.txt");  // the same folder
  b.Size = -1;
  b.Hidden = b.SysFile = b.VolumeId = b.Directory = true;
  TFoundFile& c = Add(files, "/data/sub/", "c");  // another folder, then the first again
  c.Temporary = c.Compressed = true;
  Add(files, "/data/", "d.txt").ShortName = "D~1.TXT";
  Add(files, "", "");                                // no names at all
  Add(files, "/odd/", "x").FullName = "/odd/other";  // a full name that does not end in the name
  Add(files, "/data/", "x");
  Add(files, std::string(5000, 'p') + "/", std::string(70000, 'n'));  // longer than PATH_MAX

  TFoundRows rows;
  for (const auto& file : files) rows.Append(*file);
  ASSERT_EQ(rows.Count(), files.size());
  TDateTexts dates;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    TFoundFile got;
    got.Name = "left from before";
    got.ROnly = true;
    rows.Get(i, got);
    EXPECT_EQ(Fields(got), Fields(*files[i]));
    const RowTexts texts = rows.Row(i, dates);
    const RowTexts want = FoundFileRow(*files[i]);
    EXPECT_EQ(texts.Caption, want.Caption);
    EXPECT_EQ(texts.SubItems, want.SubItems);
  }
}

TEST(FoundRows, RowsAppendedOnOneThreadAreWholeOnAnother) {
  // Past a block of the row table and a chunk of the arena, while the reader reads.
  constexpr size_t kRows = 150000;
  TFoundRows rows;
  std::thread writer([&] {
    for (size_t i = 0; i < kRows; ++i) {
      TFoundFile file;
      file.Name = "f" + std::to_string(i);
      file.FullName = "/tree/d" + std::to_string(i / 100) + "/" + file.Name;
      file.Size = static_cast<int64_t>(i);
      rows.Append(file);
    }
  });
  size_t checked = 0;
  TFoundFile got;
  while (checked < kRows) {
    const size_t count = rows.Count();
    for (; checked < count; ++checked) {
      rows.Get(checked, got);
      if (got.Size != static_cast<int64_t>(checked) ||
          got.FullName != "/tree/d" + std::to_string(checked / 100) + "/f" + std::to_string(checked)) {
        ADD_FAILURE() << "row " << checked << " reads " << got.FullName << " of size " << got.Size;
        checked = kRows;
      }
    }
  }
  writer.join();
  EXPECT_EQ(rows.Count(), kRows);
}

}  // namespace
}  // namespace quillon::demo
