/*
 * Checks the file finder from its property set-up through the walk of a tree to the conversion of
 * file stamps into dates. A typical test sets a start folder, a name mask and the attribute
 * switches, runs the search and compares the found paths, order included. Two tests use a
 * temporary tree on the real disk; the others that search first install an in-memory file system,
 * which can hold unreadable folders, loops and odd stamps and counts the calls made on it. Tests
 * that compare local dates fix the time zone for a scope, since the conversion depends on it.
 */
#include "quillon/find_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quillon/file_time_to_date_time.h"
#include "quillon/platform/fake_file_system.h"
#include "quillon/platform/file_attributes.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "support/finder_helpers.h"
#include "support/temp_tree.h"
#include "support/time_zone.h"

namespace quillon {
namespace {

using platform::FakeFileSystem;
using platform::FILETIME;
using platform::ScopedFileSystem;
using platform::UInt64ToFileTime;
using test::TempTree;
using namespace test::finder;

TEST(TFindFiles, StartsWithItsDefaults) {
  TFindFiles finder(nullptr);
  EXPECT_EQ(finder.SearchDir(), rtl::DefaultRootPath());  // "/", or "C:\" on Windows
  EXPECT_EQ(finder.FileMask(), "*.*");
  EXPECT_FALSE(finder.fsHidden() || finder.fsSysFiles() || finder.fsVolumeID() || finder.fsDirectory());
  // 33 is 0x21, the read-only and archive bits. They are in the mask with all four switches off; a
  // switch only adds its own bit to them.
  EXPECT_EQ(finder.AttrMask(), 33);
  EXPECT_EQ(finder.Count(), 0);
  EXPECT_EQ(finder.FileNames()->Count(), 0);
  EXPECT_EQ(finder.Files()->Count(), 0);
  Paths names;
  for (const rtl::TPropInfo* p : TFindFiles::StaticClass().Properties()) {
    names.push_back(p->Name);
    if (p->Name != "Name" && p->Name != "Tag") {
      EXPECT_FALSE(p->Default) << p->Name;  // the finder declares none
    }
  }
  // The order counts as well as the names: the text form in the streaming test below lists the
  // finder's properties in this same sequence.
  EXPECT_EQ(names, (Paths{"Name", "Tag", "About", "SearchDir", "FileMask", "fsHidden", "fsSysFiles",
                          "fsVolumeID", "fsDirectory", "FileNames"}));
}

TEST(TFindFiles, SwitchesKeepTheAttributeMaskInStep) {
  TFindFiles finder(nullptr);
  // Setting a switch that is already on must not count its bit twice: 33 + 2 gives 35, while a
  // second addition would give 37.
  finder.SetHidden(true);
  finder.SetHidden(true);
  EXPECT_EQ(finder.AttrMask(), 35);
  finder.SetHidden(false);
  EXPECT_EQ(finder.AttrMask(), 33);
  finder.SetSysFile(false);  // unchanged: nothing happens
  EXPECT_EQ(finder.AttrMask(), 33);
  finder.SetHidden(true);
  finder.SetSysFile(true);
  finder.SetVolumeId(true);
  finder.SetDirectory(true);
  // 33 + 2 (hidden) + 4 (system) + 8 (volume) + 16 (directory) is 63. Taking out the 8 leaves 55,
  // so clearing one switch does not disturb the others.
  EXPECT_EQ(finder.AttrMask(), 63);
  finder.SetVolumeId(false);
  EXPECT_EQ(finder.AttrMask(), 55);
}

TEST(TFindFiles, StoresEverySwitchAndRestoresThroughTheWriters) {
  // The reader meets the class only as a name in the text, so the class is registered before
  // anything is read back.
  rtl::RegisterClass(TFindFiles::StaticClass());
  rtl::TComponent form(nullptr);
  form.SetName("Form1");
  auto* finder = new TFindFiles(&form);
  finder->SetName("FindFiles1");
  finder->SetFileMask("*.txt");
  finder->FileNames()->Add("/a.txt");
  const std::string text = rtl::WriteComponentText(form);
  // The False switches appear because they declare no default that would let the writer leave them
  // out. The attribute mask itself is not written.
  EXPECT_EQ(text,
            "object Form1: TComponent\n"
            "  object FindFiles1: TFindFiles\n"
            "    SearchDir = '" +
                std::string(rtl::DefaultRootPath()) +
                "'\n"
                "    FileMask = '*.txt'\n"
                "    fsHidden = False\n"
                "    fsSysFiles = False\n"
                "    fsVolumeID = False\n"
                "    fsDirectory = False\n"
                "    FileNames.Strings = (\n"
                "      '/a.txt')\n"
                "  end\n"
                "end\n");

  rtl::TComponent restored(nullptr);
  rtl::ReadComponentText(restored,
                         "object Form1: TComponent\n"
                         "  object FindFiles1: TFindFiles\n"
                         "    SearchDir = '/data/'\n"
                         "    fsHidden = True\n"
                         "    fsDirectory = True\n"
                         "    FileNames.Strings = ('x' 'y')\n"
                         "  end\n"
                         "end\n");
  const auto* read = restored.FindComponent<TFindFiles>("FindFiles1");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->SearchDir(), "/data/");
  // The text has no FileMask line, so the value given at construction stays.
  EXPECT_EQ(read->FileMask(), "*.*");
  // Reading goes through the property writers, so the mask follows the stored switches: 0x21 +
  // 0x02 + 0x10 = 0x33.
  EXPECT_EQ(read->AttrMask(), 0x21 | 0x02 | 0x10);
  EXPECT_EQ(read->FileNames()->Count(), 2);
  // Count does not follow FileNames: two names were loaded, but no search has run.
  EXPECT_EQ(read->Count(), 0);
}

TEST(TFindFiles, MissingAndEmptyStartDirectoriesFindNothing) {
  TempTree tree;
  tree.WriteFile("x.txt");
  EXPECT_EQ(Find(tree.Path("missing"), "*.*"), Paths{});
  EXPECT_EQ(Find(tree.Path("x.txt"), "*.*"), Paths{});
  // An empty SearchDir names no directory, not the root nor the current one.
  FakeFileSystem fake;
  // From here on searches run on the fake. Its root holds a matching file, so an empty name taken
  // for the root would give a result, and the open count of 0 shows that no folder was even tried.
  ScopedFileSystem installed(fake);
  fake.AddFile("/", "x.txt");
  EXPECT_EQ(Find("", "*.*"), Paths{});
  EXPECT_EQ(fake.OpenCount(), 0);
}

TEST(TFindFiles, WalksATreeDeeperThanTheDescriptorsItKeepsOpen) {
  TempTree tree;
  constexpr int kDepth = 700;  // more levels than directories kept open
  tree.MakeDeepDir("d", kDepth);
  // The string starts with one level, so the loop adds 699 more to reach 700.
  std::string relative = "d";
  for (int i = 1; i < kDepth; ++i) relative += "/d";
  tree.WriteFile(relative + "/bottom.txt");
  EXPECT_EQ(Find(tree.Root(), "bottom.txt"), Paths{Portable(tree.Path(relative + "/bottom.txt"))});
}

// Gives each test a fresh in-memory file system, with its counters at their start. The order of
// the two members matters: installed_ is built from fake_, and as the later member it is destroyed
// first, so the fake outlives its installation.
class FakeTree : public ::testing::Test {
 protected:
  FakeFileSystem fake_;
  ScopedFileSystem installed_{fake_};
};

// An entry passes when it has no attribute bit outside the mask; sharing one bit with it is not
// enough. With all switches on the mask is 0x3F, so 0x80, 0x120, 0x820 and 0x1020 still fail. The
// folder sysdir (0x14) needs both the system and the directory switch to be listed, and its file
// "inside" is in no expected list: this folder is not entered even when it is reported.
TEST_F(FakeTree, AdmitsOnlyEntriesWhoseAttributesLieWithinTheMask) {
  fake_.AddDirectory("/", "data");
  fake_.AddFile("/data", "plain", 0x20);
  fake_.AddFile("/data", "label", 0x08);
  fake_.AddFile("/data", "normal", 0x80);
  fake_.AddFile("/data", "temporary", 0x120);
  fake_.AddFile("/data", "compressed", 0x820);
  fake_.AddFile("/data", "offline", 0x1020);
  fake_.AddFile("/data", "system", 0x24);
  fake_.AddDirectory("/data", "sysdir", 0x14);
  fake_.AddFile("/data/sysdir", "inside");
  struct Case {
    Switches switches;
    Paths expected;
  };
  const Case cases[] = {
      {{}, {"/data/plain"}},
      {{.volume = true}, {"/data/plain", "/data/label"}},
      {{.system = true}, {"/data/plain", "/data/system"}},
      {{true, true, true, true}, {"/data/plain", "/data/label", "/data/system", "/data/sysdir"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find("/data", "*", c.switches), c.expected);
  TFindFiles finder(nullptr);
  Configure(finder, "/data", "label", {.volume = true});
  finder.Execute();
  ASSERT_EQ(finder.Count(), 1);
  EXPECT_TRUE(finder.Files()->Items(0)->VolumeId);
  EXPECT_FALSE(finder.Files()->Items(0)->Compressed || finder.Files()->Items(0)->Temporary);
}

// The files of a folder come out before the contents of its subfolders, whatever the order of
// creation: r2 was added last, yet it precedes x1. Each subfolder is then finished, y included,
// before its sibling z starts.
TEST_F(FakeTree, OrdersAFolderBeforeItsSubfoldersDepthFirst) {
  fake_.AddDirectory("/", "r");
  fake_.AddDirectory("/r", "x");
  fake_.AddFile("/r/x", "x1");
  fake_.AddDirectory("/r/x", "y");
  fake_.AddFile("/r/x/y", "y1");
  fake_.AddFile("/r", "r1");
  fake_.AddDirectory("/r", "z");
  fake_.AddFile("/r/z", "z1");
  fake_.AddFile("/r", "r2");
  EXPECT_EQ(Find("/r", "*"), (Paths{"/r/r1", "/r/r2", "/r/x/x1", "/r/x/y/y1", "/r/z/z1"}));
}

// The entry "locked" is reported because it is read from its parent's listing; only its contents
// are lost. "vanished" is listed too but cannot be examined, so it is dropped. Neither stops the
// walk from reaching "open". An unreadable start folder gives an empty result, not an error.
TEST_F(FakeTree, SkipsWhatCannotBeReadOrExaminedAndGoesOn) {
  fake_.AddDirectory("/", "r");
  fake_.AddDirectory("/r", "locked");
  fake_.AddFile("/r/locked", "secret");
  fake_.SetUnreadable("/r/locked");
  fake_.AddFile("/r", "vanished");
  fake_.SetUndescribable("/r/vanished");
  fake_.AddDirectory("/r", "open");
  fake_.AddFile("/r/open", "f");
  EXPECT_EQ(Find("/r", "*", {.directory = true}), (Paths{"/r/locked", "/r/open", "/r/open/f"}));
  fake_.SetUnreadable("/r");
  EXPECT_EQ(Find("/r", "*"), Paths{});
}

TEST_F(FakeTree, ReadsEachFolderOnceAndExaminesOnlyWhatTheMaskAccepts) {
  fake_.AddDirectory("/", "r");
  for (const char* dir : {"a", "b", "c"}) {
    const std::string path = fake_.AddDirectory("/r", dir);
    for (int i = 0; i < 10; ++i)
      fake_.AddFile(path, "f" + std::to_string(i) + (i % 5 == 0 ? ".txt" : ".log"));
    fake_.AddFile(path, ".hidden.txt", 0x22);
  }
  const int opens_before = fake_.OpenCount();
  // Only f0 and f5 of each folder end in .txt, so three folders give 2 * 3 = 6. Each .hidden.txt
  // fits the name mask, but its 0x22 has the hidden bit, which is switched off here.
  EXPECT_EQ(Find("/r", "*.txt").size(), 6u);
  EXPECT_EQ(fake_.OpenCount() - opens_before, 4);  // /r and its three folders
  EXPECT_EQ(fake_.DescribeCount(), 6);             // the six matches; not the hidden ones, not the folders
  EXPECT_EQ(fake_.IdQueryCount(), 0);              // no mount below: no identities needed
}

// A folder is not entered again when it leads back to one of its own ancestors, though it is still
// listed as an entry. Both /a/b/loop and /a/twin/loop lead to /a, which is above them, so the walk
// stops there. /a/twin shows the same folder as /a/b but is no ancestor of itself, so its contents
// are reported a second time.
TEST_F(FakeTree, ATreeThatLeadsBackIntoItselfEnds) {
  fake_.AddDirectory("/", "a");
  fake_.AddFile("/a", "f");
  fake_.AddDirectory("/a", "b");
  fake_.AddFile("/a/b", "g");
  fake_.AddAlias("/a/b", "loop", "/a");  // as a bind mount of /a on /a/b/loop
  fake_.AddAlias("/a", "twin", "/a/b");  // leads to a sibling's folder: not a loop
  EXPECT_EQ(Find("/a", "*", {.directory = true}),
            (Paths{"/a/f", "/a/b", "/a/twin", "/a/b/g", "/a/b/loop", "/a/twin/g", "/a/twin/loop"}));
}

TEST_F(FakeTree, WalksATreeFarDeeperThanRecursionWouldSurvive) {
  std::string path = "/";
  constexpr int kDepth = 5000;
  for (int i = 0; i < kDepth; ++i) path = fake_.AddDirectory(path, "d");
  fake_.AddFile(path, "bottom");
  EXPECT_EQ(Find("/", "bottom"), Paths{path + "/bottom"});
}

TEST_F(FakeTree, AStampThatCannotBeADateEndsTheSearchWithTheListsAgreeing) {
  fake_.AddDirectory("/", "r");
  fake_.AddFile("/r", "one");
  fake_.AddFile("/r", "two");
  // Day 3,067,671 after 1 January 1601 is 1 January 10000, one day past the last year a date value
  // can hold.
  FakeFileSystem::Entry bad{"bad", {}};
  bad.details.attributes = 0x20;
  bad.details.lastWriteTime = UInt64ToFileTime(uint64_t{3'067'671} * 86'400 * kTicksPerSecond);  // year 10000
  fake_.Add("/r", bad);
  fake_.AddFile("/r", "after");
  TFindFiles finder(nullptr);
  Configure(finder, "/r", "*");
  // The error reaches the caller and "after" is not visited. The bad entry must be in none of the
  // results, so its date has to be converted before any list is extended; the two earlier finds
  // stay.
  try {
    finder.Execute();
    ADD_FAILURE() << "no conversion error";
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), "Invalid argument to date encode");
  }
  EXPECT_EQ(Results(finder), (Paths{"/r/one", "/r/two"}));
  EXPECT_EQ(finder.Count(), 2);
}

TEST_F(FakeTree, AFileDatedBefore1601IsFoundInEveryZone) {
  // A file dated 1500 has the first file time, 0, which west of Greenwich is a local time of
  // 31 December 1600: a valid date, so the search goes on.
  fake_.AddDirectory("/", "r");
  FakeFileSystem::Entry old{"old", {}};
  old.details.attributes = 0x20;
  fake_.Add("/r", old);
  fake_.AddFile("/r", "after");
  // In these zone strings the number counts hours west of UTC, so "<-12>12" is twelve hours behind
  // and "<+14>-14" fourteen ahead. File time 0 then falls at noon on 31 December 1600 in the first
  // and at 14:00 on 1 January 1601 in the second.
  for (const char* zone : {test::kUsEastern, test::kCentralEurope, "<-12>12", "<+14>-14", "UTC0"}) {
    test::ScopedTimeZone scoped(zone);
    TFindFiles finder(nullptr);
    Configure(finder, "/r", "*");
    ASSERT_NO_THROW(finder.Execute()) << zone;
    EXPECT_EQ(Results(finder), (Paths{"/r/old", "/r/after"})) << zone;
    // The expected date is computed while the zone is still in force; outside this scope it could
    // come out different.
    EXPECT_EQ(finder.Files()->Items(0)->LastWriteDate, FileTimeToDateTime(FILETIME{})) << zone;
  }
}

TEST(FileTimeToDateTime, UsesTheRulesOfTheInstantAndTheFrameworksDateValues) {
  test::ScopedTimeZone zone(test::kCentralEurope);
  struct Case {
    FILETIME time;
    rtl::TDateTime expected;
  };
  // The offset is the one valid at the instant itself, not at the time of the run: 09:46:40 UTC in
  // July gains two hours of summer time, midnight UTC in January only one.
  const Case cases[] = {
      {AtUnix(1'720'000'000), rtl::EncodeDate(2024, 7, 3) + rtl::EncodeTime(11, 46, 40, 0)},
      {AtUnix(1'704'067'200), rtl::EncodeDate(2024, 1, 1) + rtl::EncodeTime(1, 0, 0, 0)},
      // Before 30 December 1899 the fraction is subtracted: 29 December 1899 06:00 is -1.25.
      {AtUnix(-2'209'161'600 - 86'400 + 5 * 3600), -1.25},
  };
  for (const Case& c : cases) EXPECT_EQ(TFindFiles::FileTimeToDateTime(c.time), c.expected);
  // Besides the first moment of year 10000, these are a value with just the top bit set and one
  // with all bits set. Each must end in the same conversion error, not wrap round to a plausible
  // date.
  for (const uint64_t bad : {uint64_t{3'067'671} * 86'400 * kTicksPerSecond, uint64_t{1} << 63, UINT64_MAX}) {
    try {
      TFindFiles::FileTimeToDateTime(UInt64ToFileTime(bad));
      ADD_FAILURE() << bad;
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
  }
}

}  // namespace
}  // namespace quillon
