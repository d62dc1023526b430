// The finder, the properties and the CRC on the system they were written for: real attribute
// words from FindFirstFileExW (hidden and system as the system keeps them, the normal bit of a
// file with none), "\" paths and drive syntax, names the ANSI calls would lose, and bytes read
// without text-mode translation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quillon/crc.h"
#include "quillon/file_properties.h"
#include "quillon/find_files.h"
#include "quillon/platform/directory.h"
#include "support/temp_tree.h"
#include "support/time_zone.h"
#include "support/win32_calls.h"

namespace quillon {
namespace {

using test::TempTree;
using Paths = std::vector<std::string>;

using namespace test;  // the attribute bits

void SetAttributes(const std::string& path, uint32_t attributes) {
  ASSERT_TRUE(test::SetAttributes(path, attributes)) << path << " " << LastError();
}

struct Switches {
  bool hidden = false;
  bool system = false;
  bool directory = false;
};

Paths Find(const std::string& dir, const std::string& mask, Switches s = {}) {
  TFindFiles finder(nullptr);
  finder.SetSearchDir(dir);
  finder.SetFileMask(mask);
  finder.SetHidden(s.hidden);
  finder.SetSysFile(s.system);
  finder.SetDirectory(s.directory);
  finder.Execute();
  EXPECT_EQ(finder.Count(), finder.Files()->Count());
  Paths paths;
  for (int32_t i = 0; i < finder.Count(); ++i) {
    EXPECT_EQ(finder.FileNames()->Strings(i), finder.Files()->Items(i)->FullName);
    paths.push_back(finder.FileNames()->Strings(i).substr(dir.size() + 1));
  }
  return paths;
}

// plain.txt, readonly.txt, hidden.txt (hidden), system.txt (system), both.txt (hidden and
// system), and the folders sub (plain), hid (hidden) and sys (system), each holding inner.txt.
class AttributeTree : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.WriteFile("plain.txt", "p");
    tree_.WriteFile("readonly.txt", "r", 0444);
    SetAttributes(tree_.WriteFile("hidden.txt"), kHidden | kArchive);
    SetAttributes(tree_.WriteFile("system.txt"), kSystem | kArchive);
    SetAttributes(tree_.WriteFile("both.txt"), kHidden | kSystem);
    for (const char* folder : {"sub", "hid", "sys"}) {
      tree_.MakeDir(folder);
      tree_.WriteFile(std::string(folder) + "/inner.txt");
    }
    SetAttributes(tree_.Path("hid"), kDirectory | kHidden);
    SetAttributes(tree_.Path("sys"), kDirectory | kSystem);
  }

  TempTree tree_;
};

TEST_F(AttributeTree, TheSwitchesAdmitHiddenAndSystemEntriesButNeverEnterSuchFolders) {
  EXPECT_EQ(Find(tree_.Root(), "*.txt"), (Paths{"plain.txt", "readonly.txt", "sub\\inner.txt"}));
  EXPECT_EQ(Find(tree_.Root(), "*.txt", {.hidden = true}),
            (Paths{"hidden.txt", "plain.txt", "readonly.txt", "sub\\inner.txt"}));
  EXPECT_EQ(Find(tree_.Root(), "*.txt", {.hidden = true, .system = true}),
            (Paths{"both.txt", "hidden.txt", "plain.txt", "readonly.txt", "system.txt", "sub\\inner.txt"}));
  // A hidden or system folder is recorded when the switches admit it, but never entered.
  const Paths folders = Find(tree_.Root(), "*", {.hidden = true, .system = true, .directory = true});
  for (const char* expected : {".", "..", "hid", "sys", "sub", "sub\\.", "sub\\..", "sub\\inner.txt"})
    EXPECT_NE(std::find(folders.begin(), folders.end(), expected), folders.end()) << expected;
  for (const Paths& found : {folders, Find(tree_.Root(), "*.txt", {.hidden = true, .system = true})}) {
    EXPECT_EQ(std::find(found.begin(), found.end(), "hid\\inner.txt"), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), "sys\\inner.txt"), found.end());
  }
}

TEST(TFindFilesOnWindows, AFileWithOnlyTheNormalBitIsNotAccepted) {
  TempTree tree;
  SetAttributes(tree.WriteFile("normal.txt"), kNormal);
  TFileProperties props(nullptr);
  props.SetFileName(tree.Path("normal.txt"));
  // Wine keeps no archive bit of its own: every file it lists has it.
  if (props.Attribute().Contains(TFAttrValues::aArchive))
    GTEST_SKIP() << "this system sets the archive bit always";
  EXPECT_EQ(Find(tree.Root(), "*.*", {.hidden = true, .system = true}), Paths{});
}

TEST_F(AttributeTree, RecordsAndPropertiesCarryTheSystemsAttributes) {
  TFindFiles finder(nullptr);
  finder.SetSearchDir(tree_.Root() + "\\");
  finder.SetFileMask("both.txt");
  finder.SetHidden(true);
  finder.SetSysFile(true);
  finder.Execute();
  ASSERT_EQ(finder.Count(), 1);
  const TFoundFile& both = *finder.Files()->Items(0);
  EXPECT_EQ(both.FullName, tree_.Root() + "\\both.txt");  // one delimiter, with or without a trailing one
  EXPECT_TRUE(both.Hidden);
  EXPECT_TRUE(both.SysFile);

  TFileProperties props(nullptr);
  props.SetFileName(tree_.Path("readonly.txt"));
  EXPECT_EQ(props.FileName(), "readonly.txt");
  EXPECT_EQ(props.FilePath(), tree_.Root() + "\\");
  EXPECT_EQ(props.Attribute(), (TFAttr{TFAttrValues::aReadOnly, TFAttrValues::aArchive}));
  props.SetFileName(tree_.Path("hid"));
  EXPECT_EQ(props.Attribute(), (TFAttr{TFAttrValues::aHidden, TFAttrValues::aDirectory}));
  // A pattern describes its first match; its folder part is the text up to the last "\".
  props.SetFileName(tree_.Root() + "\\plain.*");
  EXPECT_EQ(props.FileName(), "plain.txt");
  EXPECT_EQ(props.FilePath(), tree_.Root() + "\\");
}

TEST(TFindFilesOnWindows, StartsAtTheFirstDrivesRootAndTakesEitherDelimiter) {
  TFindFiles finder(nullptr);
  EXPECT_EQ(finder.SearchDir(), "C:\\");
  TempTree tree;
  tree.WriteFile("a.txt");
  tree.MakeDir("d");
  tree.WriteFile("d/b.txt");
  const Paths expected{"a.txt", "d\\b.txt"};
  EXPECT_EQ(Find(tree.Root(), "*.txt"), expected);
  std::string forward = tree.Root();
  std::replace(forward.begin(), forward.end(), '\\', '/');
  const Paths found = Find(forward, "*.txt");  // the walk writes "\" below the start it was given
  EXPECT_EQ(found, expected);
}

TEST(TFindFilesOnWindows, NamesOutsideTheAnsiCodePageComeBackAsTheyAre) {
  TempTree tree;
  const std::string cjk = "\xE6\x96\x87\xE5\xAD\x97.txt";       // 文字.txt
  const std::string accented = "caf\xC3\xA9 \xE2\x82\xAC.txt";  // café €.txt
  const std::string emoji = "\xF0\x9F\x93\x81 folder";          // a name beyond the BMP
  tree.WriteFile(cjk, "abc");
  tree.WriteFile(accented);
  tree.MakeDir(emoji);
  tree.WriteFile(emoji + "/inner.txt");
  EXPECT_EQ(Find(tree.Root(), "*.txt"), (Paths{accented, cjk, emoji + "\\inner.txt"}));
  TFileProperties props(nullptr);
  props.SetFileName(tree.Path(cjk));
  EXPECT_EQ(props.FileName(), cjk);
  EXPECT_EQ(props.FileSize(), 3);
  TCRC crc(nullptr);
  crc.SetFileName(tree.Path(cjk));
  EXPECT_EQ(crc.CRC(), 0xCADBBE3Du);
}

TEST(TFindFilesOnWindows, ALongNameMayCarryAShortNameThatIsAValidOne) {
  TempTree tree;
  tree.WriteFile("a long file name.text");
  tree.WriteFile("SHORT.TXT");
  TFindFiles finder(nullptr);
  finder.SetSearchDir(tree.Root());
  finder.Execute();
  ASSERT_EQ(finder.Count(), 2);
  for (int32_t i = 0; i < finder.Count(); ++i) {
    const TFoundFile& f = *finder.Files()->Items(i);
    if (f.Name == "SHORT.TXT") {
      EXPECT_EQ(f.ShortName, "") << "a valid short name has no alternate";
    } else {
      // Where the volume keeps short names, an 8.3 one; otherwise none.
      EXPECT_TRUE(f.ShortName.empty() ||
                  (f.ShortName.size() <= 12 && f.ShortName.find(' ') == std::string::npos))
          << f.ShortName;
    }
  }
}

TEST(TFindFilesOnWindows, TimeStampsComeInTheZoneOfTheConvertedInstant) {
  const test::ScopedTimeZone zone(test::kCentralEurope);
  TempTree tree;
  tree.WriteFile("summer.txt");
  tree.SetTimes("summer.txt", 1'720'000'000, 0, 1'720'000'000, 0);  // 2024-07-03 09:46:40 UTC
  TFileProperties props(nullptr);
  props.SetFileName(tree.Path("summer.txt"));
  // 11:46:40 in summer time, whatever the zone's offset on the day of the run.
  EXPECT_DOUBLE_EQ(props.FileLastWrite(), 45476.0 + (11 * 3600 + 46 * 60 + 40) / 86400.0);
}

TEST(TFindFilesOnWindows, ALinkToAFolderIsNeitherOpenedNorEntered) {
  TempTree tree;
  tree.MakeDir("real");
  tree.WriteFile("real/inside.txt");
  if (!MakeFolderLink(tree.Path("link"), tree.Path("real")))
    GTEST_SKIP() << "no symbolic links here (" << LastError() << ")";
  EXPECT_EQ(Find(tree.Root(), "*.txt"), (Paths{"real\\inside.txt"}));
  EXPECT_EQ(platform::SystemFileSystem().OpenDirectory(tree.Path("link"), false), nullptr);
}

TEST(TCRCOnWindows, ReadsLineEndsAndControlZAsBytes) {
  TempTree tree;
  const std::string bytes(
      "line\r\nnext\x1A"
      "after\r\n",
      18);
  TCRC crc(nullptr);
  crc.SetInit(0);
  crc.SetString(bytes);
  const uint32_t text = crc.CRC();
  crc.SetFileName(tree.WriteFile("crlf.txt", bytes));
  EXPECT_EQ(crc.CRC(), text);
}

}  // namespace
}  // namespace quillon
