#include "quillon/find_files.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "quillon/file_time_to_date_time.h"
#include "quillon/platform/fake_file_system.h"
#include "quillon/platform/file_attributes.h"
#include "quillon/platform/file_system_calls.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "support/reference_walk.h"
#include "support/temp_tree.h"
#include "support/time_zone.h"

namespace quillon {
namespace {

using platform::FakeFileSystem;
using platform::FILETIME;
using platform::ScopedFileSystem;
using platform::UInt64ToFileTime;
using test::FoundEntries;
using test::TempTree;
using Paths = std::vector<std::string>;

constexpr uint64_t kTicksPerSecond = 10'000'000;
FILETIME AtUnix(int64_t seconds) {
  return platform::UnixTimeToFileTime(seconds, 0);
}

struct Switches {
  bool hidden = false;
  bool system = false;
  bool volume = false;
  bool directory = false;
};

void Configure(TFindFiles& finder, const std::string& dir, const std::string& mask, Switches s = {}) {
  finder.SetSearchDir(dir);
  finder.SetFileMask(mask);
  finder.SetHidden(s.hidden);
  finder.SetSysFile(s.system);
  finder.SetVolumeId(s.volume);
  finder.SetDirectory(s.directory);
}

// Checks the finder's invariant and returns its paths.
Paths Results(const TFindFiles& finder) {
  EXPECT_EQ(finder.Count(), finder.FileNames()->Count());
  EXPECT_EQ(finder.Count(), finder.Files()->Count());
  Paths paths;
  for (int32_t i = 0; i < finder.Count(); ++i) {
    EXPECT_EQ(finder.FileNames()->Strings(i), finder.Files()->Items(i)->FullName);
    paths.push_back(finder.FileNames()->Strings(i));
  }
  return paths;
}

Paths Find(const std::string& dir, const std::string& mask, Switches s = {}) {
  TFindFiles finder(nullptr);
  Configure(finder, dir, mask, s);
  finder.Execute();
  return Results(finder);
}

// Paths relative to `root` ("" for the root's own prefix).
Paths Relative(const Paths& paths, const std::string& root) {
  Paths out;
  for (const std::string& p : paths) out.push_back(p.rfind(root, 0) == 0 ? p.substr(root.size()) : "!" + p);
  return out;
}

TEST(TFindFiles, StartsWithItsDefaults) {
  TFindFiles finder(nullptr);
  EXPECT_EQ(finder.SearchDir(), "/");
  EXPECT_EQ(finder.FileMask(), "*.*");
  EXPECT_FALSE(finder.fsHidden() || finder.fsSysFiles() || finder.fsVolumeID() || finder.fsDirectory());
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
  EXPECT_EQ(names, (Paths{"Name", "Tag", "About", "SearchDir", "FileMask", "fsHidden", "fsSysFiles",
                          "fsVolumeID", "fsDirectory", "FileNames"}));
}

TEST(TFindFiles, SwitchesKeepTheAttributeMaskInStep) {
  TFindFiles finder(nullptr);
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
  EXPECT_EQ(finder.AttrMask(), 63);
  finder.SetVolumeId(false);
  EXPECT_EQ(finder.AttrMask(), 55);
}

TEST(TFindFiles, StoresEverySwitchAndRestoresThroughTheWriters) {
  rtl::RegisterClass(TFindFiles::StaticClass());
  rtl::TComponent form(nullptr);
  form.SetName("Form1");
  auto* finder = new TFindFiles(&form);
  finder->SetName("FindFiles1");
  finder->SetFileMask("*.txt");
  finder->FileNames()->Add("/a.txt");
  const std::string text = rtl::WriteComponentText(form);
  EXPECT_EQ(text,
            "object Form1: TComponent\n"
            "  object FindFiles1: TFindFiles\n"
            "    SearchDir = '/'\n"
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
  EXPECT_EQ(read->FileMask(), "*.*");
  EXPECT_EQ(read->AttrMask(), 0x21 | 0x02 | 0x10);
  EXPECT_EQ(read->FileNames()->Count(), 2);
  EXPECT_EQ(read->Count(), 0);
}

// A tree with every kind of entry the POSIX listing reports.
class RealTree : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.WriteFile("a.txt", "hello");
    tree_.WriteFile("readonly.txt", "", 0444);
    tree_.WriteFile(".hidden.txt");
    tree_.WriteFile("notes.md");
    tree_.MakeDir("sub");
    tree_.WriteFile("sub/b.txt");
    tree_.MakeDir("sub/deeper");
    tree_.WriteFile("sub/deeper/c.TXT");
    tree_.MakeDir("sub.txt");
    tree_.WriteFile("sub.txt/d.txt");
    tree_.MakeDir(".hidden");
    tree_.WriteFile(".hidden/e.txt");
    tree_.Symlink("link.txt", "a.txt");
    tree_.Symlink("dirlink", "sub");
    tree_.Fifo("fifo.txt");
    tree_.Socket("sock.txt");
    root_ = tree_.Root() + "/";
  }
  TempTree tree_;
  std::string root_;
};

TEST_F(RealTree, GivesExactlyWhatTheLiteralAlgorithmGives) {
  const Switches settings[] = {{},
                               {true, false, false, false},
                               {false, true, false, false},
                               {false, false, false, true},
                               {true, true, true, true}};
  for (const char* mask : {"*.*", "*.txt", "?.txt", "sub*", "readonly.txt", ""}) {
    for (const Switches& s : settings) {
      TFindFiles finder(nullptr);
      Configure(finder, tree_.Root(), mask, s);
      finder.Execute();
      FoundEntries found;
      for (int32_t i = 0; i < finder.Count(); ++i) {
        const TFoundFile& f = *finder.Files()->Items(i);
        const uint32_t attributes = (f.ROnly ? 0x01u : 0) | (f.Hidden ? 0x02u : 0) | (f.SysFile ? 0x04u : 0) |
                                    (f.VolumeId ? 0x08u : 0) | (f.Directory ? 0x10u : 0) |
                                    (f.Archive ? 0x20u : 0);
        found.emplace_back(f.FullName, attributes);
      }
      FoundEntries expected;
      test::ReferenceFind(tree_.Root(), mask, finder.AttrMask(), expected);
      EXPECT_EQ(found, expected) << "mask '" << mask << "' mask bits " << finder.AttrMask();
    }
  }
}

// Counts the entries examined (statx), leaving every call to the system.
class CountingCalls : public platform::FileSystemCalls {
 public:
  int examined = 0;
  int Statx(int dir_fd, const char* path, int flags, unsigned mask, struct statx* result) override {
    ++examined;
    return FileSystemCalls::Statx(dir_fd, path, flags, mask, result);
  }
};

TEST_F(RealTree, WalkHandsOutWhatExecuteFindsInItsOrderAndStopsAtOnce) {
  // Every setting of the four switches: the listing alone decides as examining would.
  std::vector<Switches> settings;
  for (int bits = 0; bits < 16; ++bits)
    settings.push_back({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0});
  for (const char* mask : {"*.*", "*.txt", "sub*"}) {
    for (const Switches& s : settings) {
      TFindFiles finder(nullptr);
      Configure(finder, tree_.Root(), mask, s);
      finder.Execute();
      const Paths executed = Results(finder);
      Paths walked;
      Paths paths_only;
      EXPECT_TRUE(finder.Walk([&](const FoundEntry& entry) {
        const TFoundFile& kept = *finder.Files()->Items(static_cast<int32_t>(walked.size()));
        EXPECT_EQ(entry.record->FullName, kept.FullName);
        EXPECT_EQ(entry.record->ROnly, kept.ROnly);
        EXPECT_EQ(entry.record->Size, kept.Size);
        if (kept.Name != "..") {  // the start's ".." lies outside the tree, which others change
          EXPECT_EQ(entry.record->LastWriteDate, kept.LastWriteDate);
        }
        EXPECT_EQ(entry.name, kept.Name);
        walked.emplace_back(entry.path);
        return true;
      }));
      CountingCalls calls;
      {
        const platform::ScopedFileSystemCalls installed(calls);
        EXPECT_TRUE(finder.Walk(
            [&](const FoundEntry& entry) {
              EXPECT_EQ(entry.record, nullptr);
              paths_only.emplace_back(entry.path);
              return true;
            },
            WalkDetail::kPathsOnly));
      }
      EXPECT_EQ(walked, executed) << mask;
      EXPECT_EQ(paths_only, executed) << mask;  // read-only files too, without examining them
      EXPECT_EQ(calls.examined, 0) << mask;
      // And so on several threads.
      Paths parallel;
      finder.SetThreads(4);
      EXPECT_TRUE(finder.Walk(
          [&](const FoundEntry& entry) {
            parallel.emplace_back(entry.path);
            return true;
          },
          WalkDetail::kPathsOnly));
      finder.SetThreads(0);
      EXPECT_EQ(parallel, executed) << mask;
      // Stopped after the second entry: nothing more is handed out.
      Paths first_two;
      EXPECT_EQ(finder.Walk([&](const FoundEntry& entry) {
        first_two.emplace_back(entry.path);
        return first_two.size() < 2;
      }),
                executed.size() < 2);
      EXPECT_EQ(first_two, Paths(executed.begin(), executed.begin() + std::min<size_t>(2, executed.size())));
    }
  }
}

TEST_F(RealTree, FindsPlainAndReadOnlyFilesAndEntersPlainFoldersOnly) {
  auto sorted = [](Paths p) {
    std::sort(p.begin(), p.end());
    return p;
  };
  EXPECT_EQ(sorted(Relative(Find(tree_.Root(), "*.txt"), root_)),
            (Paths{"a.txt", "readonly.txt", "sub.txt/d.txt", "sub/b.txt", "sub/deeper/c.TXT"}));
  // Hidden files come with fsHidden, but a hidden folder is still not entered.
  EXPECT_EQ(
      sorted(Relative(Find(tree_.Root(), "*.txt", {.hidden = true}), root_)),
      (Paths{".hidden.txt", "a.txt", "readonly.txt", "sub.txt/d.txt", "sub/b.txt", "sub/deeper/c.TXT"}));
  // With fsHidden and fsDirectory a hidden folder is recorded, still not entered.
  const Paths both = Relative(Find(tree_.Root(), ".hidden*", {.hidden = true, .directory = true}), root_);
  EXPECT_EQ(sorted(both), (Paths{".hidden", ".hidden.txt"}));
  // Devices, FIFOs and sockets come with fsSysFiles; links never do.
  EXPECT_EQ(sorted(Relative(Find(tree_.Root(), "*o*.txt", {.system = true}), root_)),
            (Paths{"fifo.txt", "readonly.txt", "sock.txt"}));
  EXPECT_EQ(Find(tree_.Root(), "link*", {true, true, true, true}), Paths{});
}

TEST_F(RealTree, RecordsFoldersAndTheirDotEntriesWithFsDirectory) {
  const Paths found = Relative(Find(tree_.Path("sub"), "*.*", {.directory = true}), root_);
  auto has = [&](const std::string& p) { return std::find(found.begin(), found.end(), p) != found.end(); };
  EXPECT_TRUE(has("sub/.") && has("sub/..") && has("sub/deeper") && has("sub/deeper/.") &&
              has("sub/deeper/.."));
  TFindFiles finder(nullptr);
  Configure(finder, tree_.Path("sub"), "deeper", {.directory = true});
  finder.Execute();
  ASSERT_EQ(finder.Count(), 1);
  EXPECT_TRUE(finder.Files()->Items(0)->Directory);
  EXPECT_EQ(finder.Files()->Items(0)->Size, 0);
}

TEST_F(RealTree, StartsTheSameWithOrWithoutATrailingSlash) {
  EXPECT_EQ(Find(tree_.Root(), "*.*"), Find(tree_.Root() + "/", "*.*"));
  const Paths found = Find(tree_.Root() + "/", "a.txt");
  EXPECT_EQ(found, Paths{tree_.Root() + "/a.txt"});
}

TEST_F(RealTree, FillsEachRecordFromItsEntry) {
  test::ScopedTimeZone zone(test::kCentralEurope);
  tree_.SparseFile("big.bin", int64_t{5} << 30);
  tree_.SetTimes("big.bin", 1'704'067'200, 0, 1'720'000'000, 500'000'000);  // January access, July write
  tree_.WriteFile("sub/ro.bin", "", 0444);
  TFindFiles finder(nullptr);
  Configure(finder, tree_.Root(), "*.bin");
  finder.Execute();
  ASSERT_EQ(finder.Count(), 2);
  const TFoundFile& big = *finder.Files()->Items(0);
  EXPECT_EQ(big.Name, "big.bin");
  EXPECT_EQ(big.FullName, tree_.Root() + "/big.bin");
  EXPECT_EQ(big.ShortName, "");
  EXPECT_EQ(big.Size, 5'368'709'120);
  // Local time by the rules of each instant: +1 h in January, +2 h in July.
  EXPECT_EQ(big.LastAccessDate, rtl::EncodeDate(2024, 1, 1) + rtl::EncodeTime(1, 0, 0, 0));
  EXPECT_EQ(big.LastWriteDate, rtl::EncodeDate(2024, 7, 3) + rtl::EncodeTime(11, 46, 40, 500));
  EXPECT_GT(big.CreationDate, rtl::EncodeDate(2020, 1, 1));
  EXPECT_TRUE(big.Archive);
  EXPECT_FALSE(big.ROnly || big.Hidden || big.SysFile || big.VolumeId || big.Directory || big.Compressed ||
               big.Temporary);
  const TFoundFile& ro = *finder.Files()->Items(1);
  EXPECT_TRUE(ro.ROnly && ro.Archive);
}

TEST_F(RealTree, RunningTwiceGivesEqualListsAndWritingTheListsKeepsThemConsistent) {
  TFindFiles finder(nullptr);
  Configure(finder, tree_.Root(), "*.*", {true, true, true, true});
  finder.Execute();
  const Paths first = Results(finder);
  finder.Execute();
  EXPECT_EQ(Results(finder), first);

  // Writing Files with the finder's own list keeps the results.
  finder.SetFiles(finder.Files());
  EXPECT_EQ(finder.Files()->Count(), finder.Count());
  TFoundFileList other;
  other.Add(std::make_unique<TFoundFile>());
  finder.SetFiles(&other);
  EXPECT_EQ(finder.Files()->Count(), 1);
  EXPECT_NE(finder.Files()->Items(0), other.Items(0));

  // A FileNames list handed over is filled from then on; with none, Execute makes one.
  auto names = std::make_unique<rtl::TStringList>();
  names->Add("stale");
  rtl::TStringList* given = names.get();
  finder.SetFileNames(std::move(names));
  finder.Execute();
  EXPECT_EQ(finder.FileNames(), given);
  EXPECT_EQ(Results(finder), first);
  finder.SetFileNames(nullptr);
  finder.Execute();
  ASSERT_NE(finder.FileNames(), nullptr);
  EXPECT_EQ(Results(finder), first);
}

TEST(TFindFiles, MissingAndEmptyStartDirectoriesFindNothing) {
  TempTree tree;
  tree.WriteFile("x.txt");
  EXPECT_EQ(Find(tree.Path("missing"), "*.*"), Paths{});
  EXPECT_EQ(Find(tree.Path("x.txt"), "*.*"), Paths{});
  // An empty SearchDir names no directory, not the root nor the current one.
  FakeFileSystem fake;
  ScopedFileSystem installed(fake);
  fake.AddFile("/", "x.txt");
  EXPECT_EQ(Find("", "*.*"), Paths{});
  EXPECT_EQ(fake.OpenCount(), 0);
}

TEST(TFindFiles, WalksATreeDeeperThanTheDescriptorsItKeepsOpen) {
  TempTree tree;
  std::string relative = "d";
  tree.MakeDir(relative);
  constexpr int kDepth = 700;  // more levels than directories kept open
  for (int i = 1; i < kDepth; ++i) tree.MakeDir(relative += "/d");
  tree.WriteFile(relative + "/bottom.txt");
  EXPECT_EQ(Find(tree.Root(), "bottom.txt"), Paths{tree.Path(relative + "/bottom.txt")});
}

// A real bind mount that makes the tree lead back into itself, made in a mount namespace of a
// child process, so nothing outside the test ever sees it. Skipped where namespaces or
// mounts are not allowed.
TEST(TFindFiles, ABindMountLoopEndsAfterOneLevel) {
  TempTree tree;
  tree.MakeDir("a");
  tree.WriteFile("a/f");
  tree.MakeDir("a/b");
  tree.WriteFile("a/b/g");
  tree.MakeDir("a/b/loop");
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    const bool isolated = ::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
    if (!isolated || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(tree.Path("a").c_str(), tree.Path("a/b/loop").c_str(), nullptr, MS_BIND, nullptr) != 0)
      ::_exit(77);
    std::string out;
    for (const std::string& path : Find(tree.Path("a"), "*", {.directory = true})) out += path + "\n";
    const bool written = ::write(channel[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(channel[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Paths found;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.ends_with("/.") && !line.ends_with("/..")) found.push_back(line.substr(tree.Root().size() + 1));
  std::sort(found.begin(), found.end());
  // The loop's own entry is recorded; what lies below it is the tree again, and is not entered.
  EXPECT_EQ(found, (Paths{"a/b", "a/b/g", "a/b/loop", "a/f"}));
}

// A fake tree with what no POSIX file system reports.
class FakeTree : public ::testing::Test {
 protected:
  FakeFileSystem fake_;
  ScopedFileSystem installed_{fake_};
};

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
  EXPECT_EQ(Find("/r", "*.txt").size(), 6u);
  EXPECT_EQ(fake_.OpenCount() - opens_before, 4);  // /r and its three folders
  EXPECT_EQ(fake_.DescribeCount(), 6);             // the six matches; not the hidden ones, not the folders
  EXPECT_EQ(fake_.IdQueryCount(), 0);              // no mount below: no identities needed
}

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
  FakeFileSystem::Entry bad{"bad", {}};
  bad.details.attributes = 0x20;
  bad.details.lastWriteTime = UInt64ToFileTime(uint64_t{3'067'671} * 86'400 * kTicksPerSecond);  // year 10000
  fake_.Add("/r", bad);
  fake_.AddFile("/r", "after");
  TFindFiles finder(nullptr);
  Configure(finder, "/r", "*");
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
  for (const char* zone : {test::kUsEastern, test::kCentralEurope, "<-12>12", "<+14>-14", "UTC0"}) {
    test::ScopedTimeZone scoped(zone);
    TFindFiles finder(nullptr);
    Configure(finder, "/r", "*");
    ASSERT_NO_THROW(finder.Execute()) << zone;
    EXPECT_EQ(Results(finder), (Paths{"/r/old", "/r/after"})) << zone;
    EXPECT_EQ(finder.Files()->Items(0)->LastWriteDate, FileTimeToDateTime(FILETIME{})) << zone;
  }
}

TEST(FileTimeToDateTime, UsesTheRulesOfTheInstantAndTheFrameworksDateValues) {
  test::ScopedTimeZone zone(test::kCentralEurope);
  struct Case {
    FILETIME time;
    rtl::TDateTime expected;
  };
  const Case cases[] = {
      {AtUnix(1'720'000'000), rtl::EncodeDate(2024, 7, 3) + rtl::EncodeTime(11, 46, 40, 0)},
      {AtUnix(1'704'067'200), rtl::EncodeDate(2024, 1, 1) + rtl::EncodeTime(1, 0, 0, 0)},
      // Before 30 December 1899 the fraction is subtracted: 29 December 1899 06:00 is -1.25.
      {AtUnix(-2'209'161'600 - 86'400 + 5 * 3600), -1.25},
  };
  for (const Case& c : cases) EXPECT_EQ(TFindFiles::FileTimeToDateTime(c.time), c.expected);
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
