/*
 * Checks the record of one found file and the list that owns such records. Records are filled,
 * cleared and assigned, and compared field by field. The list tests fill a list with records that
 * log their own destruction, so that the log shows which records an operation freed and in what
 * order, while the remaining names show what the list still holds. The last test mixes records
 * that share one block with records allocated singly and follows the block's lifetime through a
 * weak pointer.
 */
#include "quillon/found_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/strings.h"

namespace quillon {
namespace {

using rtl::EConvertError;
using rtl::EListError;

// A record that notes when it is freed, to show what a list frees and in which order.
class TracedFile : public TFoundFile {
 public:
  // Name belongs to the base class, so it is set in the body and not in the initializer list.
  TracedFile(std::string name, std::vector<std::string>& freed) : freed_(freed) { Name = std::move(name); }
  // The base part is destroyed after this body, so Name can still be read. The log gets the name
  // held at that moment, not the one given at construction.
  ~TracedFile() override { freed_.push_back(Name); }

 private:
  // Held by reference, so the log must outlive the records that write to it.
  std::vector<std::string>& freed_;
};

// Gives each field a value that differs from its initial one, so a field that is missed by a copy
// or a clear shows up. The size, 5 * 2^30 = 5,368,709,120, does not fit in 32 bits, and the dates
// are exact in binary, so they can be compared with plain equality.
void FillSample(TFoundFile& f) {
  f.Name = "report.txt";
  f.FullName = "/data/report.txt";
  f.ShortName = "REPORT~1.TXT";
  f.Size = int64_t{5} << 30;
  f.CreationDate = 1.5;
  f.LastWriteDate = -2.25;
  f.LastAccessDate = 45000.125;
  f.Archive = f.Compressed = f.Directory = f.Hidden = true;
  f.ROnly = f.SysFile = f.Temporary = f.VolumeId = true;
}

// The checks do not stop at the first difference, so one run reports them all. A field added to
// the record needs a line here and in FillSample, or the copy tests will not notice it.
void ExpectSameFields(const TFoundFile& a, const TFoundFile& b) {
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.FullName, b.FullName);
  EXPECT_EQ(a.ShortName, b.ShortName);
  EXPECT_EQ(a.Size, b.Size);
  EXPECT_EQ(a.CreationDate, b.CreationDate);
  EXPECT_EQ(a.LastWriteDate, b.LastWriteDate);
  EXPECT_EQ(a.LastAccessDate, b.LastAccessDate);
  EXPECT_EQ((std::vector<bool>{a.Archive, a.Compressed, a.Directory, a.Hidden, a.ROnly, a.SysFile,
                               a.Temporary, a.VolumeId}),
            (std::vector<bool>{b.Archive, b.Compressed, b.Directory, b.Hidden, b.ROnly, b.SysFile,
                               b.Temporary, b.VolumeId}));
}

// Sets the process's short-date format for one test.
class ScopedShortDate {
 public:
  // The settings are copied before the body changes them, and the destructor puts the whole copy
  // back, also when a test leaves early.
  ScopedShortDate(std::string format, char separator) : saved_(rtl::FormatSettings()) {
    rtl::FormatSettings().ShortDateFormat = std::move(format);
    rtl::FormatSettings().DateSeparator = separator;
  }
  ~ScopedShortDate() { rtl::FormatSettings() = saved_; }

 private:
  rtl::TFormatSettings saved_;
};

TEST(TFoundFile, StartsEmptyAndClearSetsTheDatesToTheParseOf010100) {
  // A new record and a cleared one are not the same: the dates of a new record are 0.0, those of a
  // cleared one are 1 January 2000.
  TFoundFile fresh;
  TFoundFile expected;  // all fields at their initial values
  ExpectSameFields(fresh, expected);
  EXPECT_EQ(fresh.CreationDate, 0.0);

  // Clear gets its dates by parsing text under the current short-date format, so the format is
  // fixed here to make the result predictable.
  ScopedShortDate format("mm/dd/yy", '/');
  TFoundFile f;
  FillSample(f);
  f.Clear();
  EXPECT_EQ(f.Name, "");
  EXPECT_EQ(f.FullName, "");
  EXPECT_EQ(f.ShortName, "");
  EXPECT_EQ(f.Size, 0);
  const rtl::TDateTime first_of2000 = rtl::EncodeDate(2000, 1, 1);
  EXPECT_EQ(f.CreationDate, first_of2000);
  EXPECT_EQ(f.LastWriteDate, first_of2000);
  EXPECT_EQ(f.LastAccessDate, first_of2000);
  EXPECT_FALSE(f.Archive || f.Compressed || f.Directory || f.Hidden || f.ROnly || f.SysFile || f.Temporary ||
               f.VolumeId);
}

TEST(TFoundFile, ClearStopsAfterTheSizeWhereTheDateFormatRejectsTheText) {
  ScopedShortDate format("yyyy-mm-dd", '-');
  TFoundFile f;
  FillSample(f);
  EXPECT_THROW(f.Clear(), EConvertError);
  EXPECT_EQ(f.Name, "");
  EXPECT_EQ(f.Size, 0);
  EXPECT_EQ(f.CreationDate, 1.5);
  EXPECT_TRUE(f.Archive);
}

TEST(TFoundFile, AssignCopiesEveryFieldAndSharesNothing) {
  TFoundFile source;
  FillSample(source);
  TFoundFile copy;
  copy.Assign(&source);
  ExpectSameFields(copy, source);
  copy.FullName += "x";
  EXPECT_EQ(source.FullName, "/data/report.txt");

  // copy.FullName differs from the source by now, so a self-assignment that cleared the target
  // first would lose the added "x".
  copy.Assign(&copy);  // from itself: nothing changes
  EXPECT_EQ(copy.FullName, "/data/report.txtx");
}

// The source is checked before any field is written, so a refused assignment leaves the target as
// it was. The message names the actual class of the source, or nil when there is none.
TEST(TFoundFile, AssignFromNothingOrAnotherClassFailsAndChangesNothing) {
  TFoundFile f;
  FillSample(f);
  TFoundFile expected;
  FillSample(expected);
  TFoundFileList list;
  rtl::TStringList strings;
  struct Case {
    const rtl::TPersistent* source;
    const char* message;
  };
  const Case cases[] = {{nullptr, "Cannot assign a nil to a TFoundFile"},
                        {&list, "Cannot assign a TFoundFileList to a TFoundFile"},
                        {&strings, "Cannot assign a TStringList to a TFoundFile"}};
  for (const Case& c : cases) {
    try {
      f.Assign(c.source);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    ExpectSameFields(f, expected);
  }
}

// The published order is that of the declarations, so moving a field in the class changes this
// list.
TEST(TFoundFile, PublishesItsFieldsInTheirDeclaredOrder) {
  std::vector<std::string> names;
  for (const rtl::TPropInfo* p : TFoundFile::StaticClass().Properties()) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "FullName", "ShortName", "Size", "CreationDate",
                                             "LastWriteDate", "LastAccessDate", "ROnly", "Hidden", "SysFile",
                                             "VolumeId", "Directory", "Archive", "Compressed", "Temporary"}));
  for (const rtl::TPropInfo* p : TFoundFile::StaticClass().Properties()) EXPECT_FALSE(p->Default) << p->Name;
}

// Holds the log that the traced records write to. As a fixture member it outlives the lists
// declared in the test bodies, whose destructors still add to it. Entries pile up during a test,
// so a test that checks two steps separately has to clear it between them.
class TFoundFileListTest : public ::testing::Test {
 protected:
  // A list holding records named a, b, c.
  void Fill(TFoundFileList& list) {
    // Add takes over ownership, and from then on the list decides when the record is freed.
    for (const char* name : {"a", "b", "c"}) list.Add(std::make_unique<TracedFile>(name, freed_));
  }
  std::vector<std::string> NamesOf(const TFoundFileList& list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list.Items(i)->Name);
    return names;
  }
  std::vector<std::string> freed_;
};

TEST_F(TFoundFileListTest, AddReturnsPositionsAndDeleteClosesTheGap) {
  TFoundFileList list;
  EXPECT_EQ(list.Add(std::make_unique<TFoundFile>()), 0);
  EXPECT_EQ(list.Add(std::make_unique<TFoundFile>()), 1);
  EXPECT_EQ(list.Add(std::make_unique<TFoundFile>()), 2);
  list.Clear();
  Fill(list);
  list.Delete(0);
  // The three records added first were plain ones and left no trace, so "a" is the only entry. "b"
  // and "c" move down to positions 0 and 1.
  EXPECT_EQ(freed_, (std::vector<std::string>{"a"}));
  EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(list.GetCount(), 2);
}

// The inner scope makes the list's destructor run before the last check. The log is emptied after
// Clear so that the second "c", "b", "a" can come only from destruction.
TEST_F(TFoundFileListTest, ClearFreesFromTheLastToTheFirstAndSoDoesDestruction) {
  {
    TFoundFileList list;
    list.Clear();  // empty: nothing happens
    Fill(list);
    list.Clear();
    EXPECT_EQ(freed_, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(list.Count(), 0);
    freed_.clear();
    Fill(list);
  }
  EXPECT_EQ(freed_, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(TFoundFileListTest, SetItemFreesTheOldRecordButNotTheOneItAlreadyHolds) {
  TFoundFileList list;
  Fill(list);
  list.SetItem(1, std::make_unique<TracedFile>("new", freed_));
  EXPECT_EQ(freed_, (std::vector<std::string>{"b"}));
  EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"a", "new", "c"}));

  // The very record the place holds: nothing is freed, and the list still owns it once.
  list.SetItem(1, std::unique_ptr<TFoundFile>(list.Items(1)));
  // For a moment the argument and the list both point at this record. SetItem has to notice that
  // and make the argument let go; otherwise "new" would be freed and the list left with a dangling
  // pointer.
  EXPECT_EQ(freed_, (std::vector<std::string>{"b"}));
  EXPECT_EQ(list.Items(1)->Name, "new");
}

TEST_F(TFoundFileListTest, ABadIndexFailsBeforeAnythingChanges) {
  TFoundFileList list;
  Fill(list);
  struct Case {
    int32_t index;
    const char* message;
  };
  // With three records, 3 is the first index past the end and -1 the first below the start.
  // Reading, deleting, replacing and the index operator all reject both.
  for (const Case& c : {Case{3, "List index out of bounds (3)"}, Case{-1, "List index out of bounds (-1)"}}) {
    try {
      list.GetItem(c.index);
      ADD_FAILURE() << "GetItem " << c.index;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_THROW(list.Delete(c.index), EListError);
    EXPECT_THROW(list.SetItem(c.index, std::make_unique<TFoundFile>()), EListError);
    EXPECT_THROW(static_cast<void>(list[c.index]), EListError);
  }
  EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(freed_.empty());
}

TEST_F(TFoundFileListTest, AssignMakesADeepCopy) {
  TFoundFileList source;
  Fill(source);
  source.Items(0)->Size = 42;
  TFoundFileList copy;
  copy.Add(std::make_unique<TracedFile>("old", freed_));
  copy.Assign(&source);
  // The old contents are freed and replaced, not extended.
  EXPECT_EQ(freed_, (std::vector<std::string>{"old"}));
  // A fatal check, because the loop below uses the source's indexes on the copy.
  ASSERT_EQ(NamesOf(copy), NamesOf(source));
  for (int32_t i = 0; i < source.Count(); ++i) {
    EXPECT_NE(copy.Items(i), source.Items(i));
    ExpectSameFields(*copy.Items(i), *source.Items(i));
  }
  copy.Items(0)->Name = "changed";
  EXPECT_EQ(source.Items(0)->Name, "a");
}

// Assign empties its target before copying, so without a check for the same object the list would
// destroy its own source.
TEST_F(TFoundFileListTest, AssigningAListToItselfKeepsItsRecords) {
  TFoundFileList list;
  Fill(list);
  list.Assign(&list);
  EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(freed_.empty());
}

TEST_F(TFoundFileListTest, AssignFromNothingOrARecordFailsAndChangesNothing) {
  TFoundFileList list;
  Fill(list);
  TFoundFile record;
  try {
    list.Assign(nullptr);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a nil to a TFoundFileList");
  }
  try {
    list.Assign(&record);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TFoundFile to a TFoundFileList");
  }
  EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"a", "b", "c"}));
}

// Records made in a block sit in the list beside records made alone, and every list operation
// treats both alike; the block lives as long as anything holds one of its records.
TEST_F(TFoundFileListTest, RecordsOfABlockMixWithRecordsMadeAlone) {
  // Next hands out the record to fill and Keep counts it as used, so the two are called in turn.
  // After four rounds the block of four is full.
  auto block = std::make_shared<FoundFileBlock>(4);
  for (const char* name : {"skipped", "b1", "b2", "b3"}) {
    TFoundFile& record = block->Next();
    record.Name = name;
    record.FullName = std::string("/a/long/enough/path/to/leave/the/short/text/") + name;
    block->Keep();
  }
  EXPECT_TRUE(block->Full());
  // A weak pointer watches the block without keeping it alive.
  const std::weak_ptr<FoundFileBlock> watch = block;
  {
    TFoundFileList list;
    Fill(list);
    // Takes the block's records at 1 to 3, so "skipped" stays in the block without a place in the
    // list.
    list.AddBlock(block, 1, 3);
    list.Add(std::make_unique<TracedFile>("d", freed_));
    block.reset();  // the list holds it now
    EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"a", "b", "c", "b1", "b2", "b3", "d"}));
    EXPECT_EQ(list.Items(4)->FullName, "/a/long/enough/path/to/leave/the/short/text/b2");

    // The pointer can still be read after Delete because b2 and b3 keep the block, and with it the
    // memory of b1, alive.
    TFoundFile* const b1 = list.Items(3);
    list.Delete(3);
    EXPECT_TRUE(b1->Name.empty() && b1->FullName.empty());         // its texts are given up at once
    list.SetItem(3, std::make_unique<TracedFile>("new", freed_));  // over b2
    list.SetItem(4, std::unique_ptr<TFoundFile>(list.Items(4)));   // the block's record it holds: no change
    EXPECT_TRUE(freed_.empty());
    EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"a", "b", "c", "new", "b3", "d"}));

    TFoundFileList copy;
    copy.Assign(&list);
    EXPECT_NE(copy.Items(4), list.Items(4));
    ExpectSameFields(*copy.Items(4), *list.Items(4));
    list.Clear();
    // The record b3 sat between "d" and "new" but is not a traced one, so it leaves no entry. It
    // was the last user of the block, which is why the block ends here.
    EXPECT_EQ(freed_, (std::vector<std::string>{"d", "new", "c", "b", "a"}));
    EXPECT_TRUE(watch.expired());  // the copies share nothing with it
    EXPECT_EQ(copy.Items(4)->Name, "b3");
  }
}

}  // namespace
}  // namespace quillon
