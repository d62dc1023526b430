// TFileProperties: the look-up in the writer of Files, the ignored result properties, the
// derived texts, sizes, dates and attributes, and a stored form restoring Files last.
#include "quillon/file_properties.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "quillon/platform/fake_file_system.h"
#include "quillon/platform/file_time.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/rtl/path_syntax.h"
#include "support/temp_tree.h"
#include "support/time_zone.h"

namespace quillon {
namespace {

using platform::FakeFileSystem;
using platform::ScopedFileSystem;
using test::ScopedTimeZone;
using test::TempTree;
using A = TFAttrValues;

// The constant is 64 bits wide so that products such as 3 * kGiB and 5 * kGiB do not wrap at 32
// bits.
constexpr uint64_t kGiB = uint64_t{1} << 30;

// The fields are taken as given, with no time zone applied, so callers pass local time.
// Milliseconds stay 0, and a test that needs them adds the fraction of a day itself.
rtl::TDateTime DateOf(int year, int month, int day, int hour, int minute, int second) {
  return rtl::SystemTimeToDateTime(rtl::TSystemTime{.wYear = static_cast<uint16_t>(year),
                                                    .wMonth = static_cast<uint16_t>(month),
                                                    .wDay = static_cast<uint16_t>(day),
                                                    .wHour = static_cast<uint16_t>(hour),
                                                    .wMinute = static_cast<uint16_t>(minute),
                                                    .wSecond = static_cast<uint16_t>(second)});
}

// A fake entry with the given name, attribute word, size and one time for all three stamps.
FakeFileSystem::Entry FakeEntry(std::string name, uint32_t attributes, uint64_t size = 0,
                                int64_t unix_seconds = 1'700'000'000) {
  FakeFileSystem::Entry e{std::move(name), {}};
  e.details.attributes = attributes;
  e.details.size = size;
  // One Unix time is converted once and used for all three stamps, so an entry is valid as a whole
  // and a test can then spoil a single stamp.
  e.details.creation_time = platform::UnixTimeToFileTime(unix_seconds, 0);
  e.details.lastAccessTime = e.details.creation_time;
  e.details.lastWriteTime = e.details.creation_time;
  return e;
}

TEST(TFileProperties, StartsEmpty) {
  TFileProperties p(nullptr);
  EXPECT_EQ(p.Files(), "");
  EXPECT_EQ(p.FileName(), "");
  EXPECT_EQ(p.FileShortName(), "");
  EXPECT_EQ(p.FileExt(), "");
  EXPECT_EQ(p.FilePath(), "");
  EXPECT_EQ(p.About().View(), "");
  EXPECT_EQ(p.FileSize(), 0);
  EXPECT_EQ(p.FileLastWrite(), 0.0);
  EXPECT_EQ(p.FileCreation(), 0.0);
  EXPECT_EQ(p.FileLastAccess(), 0.0);
  EXPECT_EQ(p.Attribute().Bits(), 0);
}

TEST(TFileProperties, PublishesFilesLastAndDeclaresNoDefaults) {
  std::vector<std::string> names;
  for (const auto* prop : TFileProperties::StaticClass().Properties()) {
    names.push_back(prop->Name);
    // The name is added before the test, so the check begins with the third property, About, and
    // passes over the first two, Name and Tag.
    if (names.size() > 2) {
      EXPECT_FALSE(prop->Default) << prop->Name;
    }
  }
  // Files has to come last: assigning it starts the look-up, and values stored ahead of it must
  // not be what the component ends up with.
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Tag", "About", "Attribute", "FileName", "FileShortName",
                                             "FileExt", "FilePath", "FileSize", "FileLastWrite",
                                             "FileCreation", "FileLastAccess", "Files"}));
  EXPECT_EQ(TFileProperties::StaticClass().FindProperty("Files")->Type->Name, "TFileName");
  EXPECT_EQ(TFileProperties::StaticClass().FindProperty("FileCreation")->Type->Name, "TDateTime");
  EXPECT_EQ(TFileProperties::StaticClass().FindProperty("Attribute")->Type->Name, "set of TFAttrValues");
}

TEST(TFileProperties, ResultPropertiesIgnoreWrites) {
  TempTree tree;
  TFileProperties p(nullptr);
  p.SetFileName(tree.WriteFile("Report.txt", "hello"));
  // The stored text serves as a snapshot of the published values, so one comparison covers them
  // together.
  const std::string before = rtl::WriteComponentText(p);
  const std::vector<std::pair<const char*, rtl::TValue>> writes = {
      {"FileName", std::string("other")},
      {"FileShortName", std::string("OTHER~1")},
      {"FileExt", std::string(".xyz")},
      {"FilePath", std::string("/elsewhere/")},
      {"FileSize", int64_t{12345}},
      {"Attribute", int64_t{0xFF}},
      {"FileLastWrite", 1.5},
      {"FileCreation", 2.5},
      {"FileLastAccess", 3.5},
  };
  // The values are written by property name, as a form reader would do it, not through a setter of
  // the class.
  for (const auto& [name, value] : writes) rtl::SetPropValue(p, name, value);
  EXPECT_EQ(rtl::WriteComponentText(p), before);
}

TEST(TFileProperties, DescribesARealFile) {
  // The dates are shown in local time, so the zone is fixed; the expected hours below would
  // otherwise depend on the machine.
  ScopedTimeZone zone(test::kCentralEurope);
  TempTree tree;
  // Mode 0444 takes away write permission, which is what puts aReadOnly in the expected
  // attributes.
  const std::string path = tree.WriteFile("Report.txt", "hello world", 0444);
  // The access time comes first, then the write time, each as seconds and nanoseconds. They lie on
  // different sides of the summer time change, so using one offset for both would make one of them
  // an hour wrong.
  tree.SetTimes("Report.txt", 1'720'000'000, 0, 1'700'000'000, 500'000'000);  // July 2024, Nov 2023
  TFileProperties p(nullptr);
  p.SetFileName(path);
  EXPECT_EQ(p.Files(), path);
  EXPECT_EQ(p.FileName(), "Report.txt");
  EXPECT_EQ(p.FileShortName(), "");
  EXPECT_EQ(p.FileExt(), ".txt");
  EXPECT_EQ(p.FilePath(), rtl::IncludeTrailingPathDelimiter(tree.Root()));
  EXPECT_EQ(p.FileSize(), 11);
  EXPECT_EQ(p.Attribute(), (TFAttr{A::aReadOnly, A::aArchive}));
  // 2023-11-14 22:13:20.5 UTC is 23:13:20.5 in winter time; 2024-07-03 09:46:40 UTC is 11:46:40 in summer.
  EXPECT_DOUBLE_EQ(p.FileLastWrite(), DateOf(2023, 11, 14, 23, 13, 20) + 500.0 / 86'400'000);
  EXPECT_DOUBLE_EQ(p.FileLastAccess(), DateOf(2024, 7, 3, 11, 46, 40));
  // SetTimes takes no creation time, so the exact value is unknown and only a lower bound can be
  // checked.
  EXPECT_GT(p.FileCreation(), DateOf(2000, 1, 1, 0, 0, 0));
}

TEST(TFileProperties, DescribesADirectoryItself) {
  TempTree tree;
  const std::string dir = tree.MakeDir("Windows.old");
  TFileProperties p(nullptr);
  p.SetFileName(dir);
  EXPECT_EQ(p.FileName(), "Windows.old");
  // A folder's name is split like a file's, so the part from the dot counts as its extension.
  EXPECT_EQ(p.FileExt(), ".old");
  EXPECT_EQ(p.FileSize(), 0);
  EXPECT_EQ(p.Attribute(), TFAttr{A::aDirectory});
}

TEST(TFileProperties, SizeIsTheLow32BitsReadAsSigned) {
  TempTree tree;
  // A sparse file has the full length without filling the disk with 3 GiB of data.
  const std::string sparse = tree.SparseFile("three-gib", static_cast<int64_t>(3 * kGiB));
  TFileProperties p(nullptr);
  p.SetFileName(sparse);
  // 3 GiB is 3221225472, which is over the signed 32-bit limit, so it reads as 3221225472 -
  // 4294967296 = -1073741824.
  EXPECT_EQ(p.FileSize(), -1073741824);

  FakeFileSystem fake;
  // The cases step over both limits. 2 GiB - 1 is the largest value that stays positive and 2 GiB
  // turns into INT32_MIN. From 4 GiB on the upper bits are lost, so 4 GiB + 7 gives 7.
  const struct {
    uint64_t size;
    int32_t expected;
  } cases[] = {{0, 0},        {2 * kGiB - 1, 2147483647}, {2 * kGiB, INT32_MIN},
               {4 * kGiB, 0}, {5 * kGiB, 1073741824},     {4 * kGiB + 7, 7}};
  for (const auto& c : cases) fake.Add("/", FakeEntry("size" + std::to_string(c.size), 0x20, c.size));
  // The fake goes in only now, because the check above needed the real file system.
  ScopedFileSystem installed(fake);
  for (const auto& c : cases) {
    p.SetFileName("/size" + std::to_string(c.size));
    EXPECT_EQ(p.FileSize(), c.expected) << c.size;
  }
}

TEST(TFileProperties, ExtensionIsAtMostFourCharactersFromTheFirstDot) {
  // The dot is one of the four characters, so "page.html" gives ".htm". Characters are counted,
  // not bytes: ".日本語" is ten bytes long. A byte that is not valid UTF-8 counts as one character.
  const struct {
    const char* name;
    const char* ext;
  } cases[] = {
      {"page.html", ".htm"},
      {"archive.tar.gz", ".tar"},
      {"a.b", ".b"},
      {".profile", ".pro"},
      {"README", ""},
      {"trailing.", "."},
      {"x.ñandú", ".ñan"},
      {"photo.日本語文字", ".日本語"},
      {"bad.\xff\xfe\xfd", ".\xff\xfe\xfd"},
  };
  FakeFileSystem fake;
  for (const auto& c : cases) fake.Add("/", FakeEntry(c.name, 0x20));
  ScopedFileSystem installed(fake);
  TFileProperties p(nullptr);
  // One component serves all the names, so "README" also shows that the extension of the name
  // before it is cleared.
  for (const auto& c : cases) {
    p.SetFileName(std::string("/") + c.name);
    EXPECT_EQ(p.FileName(), c.name);
    EXPECT_EQ(p.FileExt(), c.ext) << c.name;
  }
}

TEST(TFileProperties, APatternDescribesItsFirstMatchAndPathIsTheTextAsAssigned) {
  FakeFileSystem fake;
  fake.AddDirectory("/", "docs");
  // zeta.txt is added ahead of alpha.txt on purpose: the first match follows the order of the
  // folder's listing, not the alphabet.
  fake.Add("/docs", FakeEntry("zeta.txt", 0x20, 1));
  fake.Add("/docs", FakeEntry("alpha.txt", 0x20, 2));
  fake.Add("/docs", FakeEntry("notes.md", 0x20, 3));
  ScopedFileSystem installed(fake);
  // The path is cut from the assigned text, so ".." stays in it although the look-up goes through
  // it. The name comes from the entry found, so "A?PHA.TXT" yields "alpha.txt" in its stored
  // letter case.
  const struct {
    const char* files;
    const char* name;
    const char* path;
  } cases[] = {
      {"/docs/*.txt", "zeta.txt", "/docs/"},
      {"/docs/../docs/*.md", "notes.md", "/docs/../docs/"},
      {"/docs/A?PHA.TXT", "alpha.txt", "/docs/"},
  };
  for (const auto& c : cases) {
    TFileProperties p(nullptr);
    p.SetFileName(c.files);
    EXPECT_EQ(p.FileName(), c.name) << c.files;
    EXPECT_EQ(p.FilePath(), c.path) << c.files;
  }
}

TEST(TFileProperties, ABareNameHasAnEmptyPath) {
  TempTree tree;
  tree.WriteFile("here.txt", "x");
  // The current folder belongs to the whole process. It is saved here and put back before the
  // results are checked, so that later tests do not start inside the temporary tree.
  const std::string cwd = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(tree.Root().c_str()), 0);
  TFileProperties p(nullptr);
  p.SetFileName("here.txt");
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  EXPECT_EQ(p.FileName(), "here.txt");
  // The path stays empty and is not filled in with the current folder, even though the look-up
  // used it.
  EXPECT_EQ(p.FilePath(), "");
}

TEST(TFileProperties, AttributeHoldsExactlyTheMappedBits) {
  // Each mapped bit is tried alone, then five bits with no element, which must give an empty set.
  // The last word, 0x1937, is the sum of the eight mapped bits.
  const struct {
    uint32_t word;
    TFAttr expected;
  } cases[] = {
      {0x0001, {A::aReadOnly}},
      {0x0002, {A::aHidden}},
      {0x0004, {A::aSysFile}},
      {0x0010, {A::aDirectory}},
      {0x0020, {A::aArchive}},
      {0x0100, {A::aTemporary}},
      {0x0800, {A::aCompressed}},
      {0x1000, {A::aOffline}},
      {0x0008 | 0x0080 | 0x0400 | 0x2000 | 0x80000000u, {}},
      {0x1937,
       {A::aReadOnly, A::aHidden, A::aSysFile, A::aDirectory, A::aArchive, A::aTemporary, A::aCompressed,
        A::aOffline}},
  };
  FakeFileSystem fake;
  for (size_t i = 0; i < std::size(cases); ++i)
    fake.Add("/", FakeEntry("e" + std::to_string(i), cases[i].word));
  ScopedFileSystem installed(fake);
  TFileProperties p(nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) {
    p.SetFileName("/e" + std::to_string(i));  // also clears what the previous entry set
    EXPECT_EQ(p.Attribute().Bits(), cases[i].expected.Bits()) << std::hex << cases[i].word;
  }
  // A set element's bit is its position in TFAttrValues, not its bit in the attribute word:
  // aCompressed is 0x0800 there but 32 here, and aTemporary is 0x0100 there but 64 here.
  EXPECT_EQ(TFAttr{A::aCompressed}.Bits(), 32);
  EXPECT_EQ(TFAttr{A::aTemporary}.Bits(), 64);
}

TEST(TFileProperties, GetFileAttributeTouchesOnlyTheElementOfItsBit) {
  TFileProperties p(nullptr);
  platform::WIN32_FIND_DATA data;
  // The word has two bits set, compressed and read-only, so the next call shows that the element
  // asked for is added and the other one is not.
  data.dwFileAttributes = 0x0801;
  p.GetFileAttribute(data, 0x0800);
  EXPECT_EQ(p.Attribute(), TFAttr{A::aCompressed});
  p.GetFileAttribute(data, 0x0008);  // no element: nothing changes
  // Bit 0x01 is set in the word, but the mask 0x0081 also carries 0x80. A mask has to be exactly
  // one mapped bit, so aReadOnly is not added.
  p.GetFileAttribute(data, 0x0081);
  EXPECT_EQ(p.Attribute(), TFAttr{A::aCompressed});
  p.GetFileAttribute(data, 0x0002);
  p.GetFileAttribute(data, 0x0800);
  EXPECT_EQ(p.Attribute(), TFAttr{A::aCompressed});
  data.dwFileAttributes = 0;
  // The call works both ways: when the bit is clear in the word, the element is taken out of the
  // set.
  p.GetFileAttribute(data, 0x0800);
  EXPECT_EQ(p.Attribute(), TFAttr{});
}

TEST(TFileProperties, NothingFoundChangesOnlyFiles) {
  TempTree tree;
  const std::string path = tree.WriteFile("kept.txt", "abc");
  TFileProperties p(nullptr);
  p.SetFileName(path);
  const std::string before = rtl::WriteComponentText(p);
  // The misses are of different kinds: an absent file, the root, a folder with a trailing
  // delimiter, an empty text, a pattern without a match and a name below a regular file. None of
  // them raises an error.
  for (const std::string& missing :
       {tree.Path("gone.txt"), std::string("/"), rtl::IncludeTrailingPathDelimiter(tree.Root()),
        std::string(""), tree.Path("*.none"), path + "/below"}) {
    p.SetFileName(missing);
    EXPECT_EQ(p.Files(), missing);
    EXPECT_EQ(p.FileName(), "kept.txt") << missing;
    EXPECT_EQ(p.FilePath(), rtl::IncludeTrailingPathDelimiter(tree.Root())) << missing;
    // Files held the missing name, so this counts as a change of text and the look-up runs again.
    p.SetFileName(path);  // back, so the next miss starts from the same results
    EXPECT_EQ(rtl::WriteComponentText(p), before);
  }
}

TEST(TFileProperties, LooksUpOnlyWhenTheTextChanges) {
  FakeFileSystem fake;
  fake.Add("/", FakeEntry("File.txt", 0x20));
  ScopedFileSystem installed(fake);
  TFileProperties p(nullptr);
  p.SetFileName("/File.txt");
  // The two counts are added up because it does not matter here which of the calls a look-up
  // makes, just whether it makes one.
  const int lookups = fake.OpenCount() + fake.DescribeCount();
  EXPECT_GT(lookups, 0);
  p.SetFileName("/File.txt");
  EXPECT_EQ(fake.OpenCount() + fake.DescribeCount(), lookups);
  p.SetFileName("/file.txt");  // letter case counts: a new look-up (which finds it, case ignored)
  EXPECT_GT(fake.OpenCount() + fake.DescribeCount(), lookups);
}

TEST(TFileProperties, ATimeThatCannotBeADateFailsAndKeepsTheEarlierResults) {
  FakeFileSystem fake;
  fake.Add("/", FakeEntry("good.txt", 0x20, 10));
  auto bad = FakeEntry("bad.dat", 0x01, 20);
  // The value has its top bit set, which is outside the range that a file time can be split into
  // date fields.
  bad.details.lastWriteTime = platform::UInt64ToFileTime(uint64_t{1} << 63);  // cannot be split
  fake.Add("/", bad);
  auto late = FakeEntry("late.dat", 0x01, 30);
  // This stamp is within the range of a file time, but its year lies past 9999, the last one that
  // TDateTime holds. The failure thus comes from a later step than in bad.dat.
  late.details.lastAccessTime = platform::UnixTimeToFileTime(300'000'000'000, 0);  // year 11476
  fake.Add("/", late);
  ScopedFileSystem installed(fake);
  TFileProperties p(nullptr);
  p.SetFileName("/good.txt");
  for (const char* failing : {"/bad.dat", "/late.dat"}) {
    EXPECT_THROW(p.SetFileName(failing), rtl::EConvertError) << failing;
    // The new text is stored before the look-up and stays there when it fails.
    EXPECT_EQ(p.Files(), failing);
    EXPECT_EQ(p.FileName(), "good.txt");
    EXPECT_EQ(p.FileSize(), 10);
    // Both failing entries have the word 0x01 and sizes of their own. Neither aReadOnly nor a new
    // size shows up, so no result is stored until all the dates have been converted.
    EXPECT_EQ(p.Attribute(), TFAttr{A::aArchive});
  }
}

TEST(TFileProperties, StoredFormRestoresFilesLastFromTheFileSystem) {
  rtl::RegisterClass(TFileProperties::StaticClass());
  TempTree tree;
  const std::string path = tree.WriteFile("data.bin", "12345678");
  TFileProperties p(nullptr);
  // The stored results are deliberately wrong and come before Files. They are ignored as they are
  // read, and the look-up started by Files then supplies the real ones.
  rtl::ReadComponentText(p,
                         "object FileProperties1: TFileProperties\n"
                         "  Attribute = [aHidden]\n"
                         "  FileName = 'stale.txt'\n"
                         "  FileSize = 99\n"
                         "  FileLastWrite = 12345.5\n"
                         "  Files = '" +
                             path +
                             "'\n"
                             "end\n");
  EXPECT_EQ(p.FileName(), "data.bin");
  EXPECT_EQ(p.FileSize(), 8);
  EXPECT_EQ(p.Attribute(), TFAttr{A::aArchive});
  EXPECT_NE(p.FileLastWrite(), 12345.5);

  TFileProperties missing(nullptr);
  rtl::ReadComponentText(missing,
                         "object FileProperties1: TFileProperties\n  FileName = 'stale.txt'\n"
                         "  FileSize = 99\n  Files = '" +
                             tree.Path("gone") + "'\nend\n");
  // With nothing found the results are those of a new component. The stale name and size in the
  // text must not appear as if they described the missing file.
  EXPECT_EQ(missing.FileName(), "");
  EXPECT_EQ(missing.FileSize(), 0);
  EXPECT_EQ(missing.Files(), tree.Path("gone"));
}

TEST(TFileProperties, StoredFormAlwaysHoldsAttributeAndFileSize) {
  TFileProperties p(nullptr);
  p.SetName("FileProperties1");
  // None of the properties declares a default, yet the empty texts and the zero dates are left
  // out. An empty set and a zero integer are still written.
  EXPECT_EQ(rtl::WriteComponentText(p),
            "object FileProperties1: TFileProperties\n  Attribute = []\n  FileSize = 0\nend\n");
}

}  // namespace
}  // namespace quillon
