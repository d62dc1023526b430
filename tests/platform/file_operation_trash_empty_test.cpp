// Emptying a trash: every item goes, files on several threads or one, and each info only once
// its item is wholly gone; an item that cannot go keeps its info and is reported, and the
// folder-size cache loses the lines of what went.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "quillon/platform/trash_can.h"
#include "support/file_operation_fixture.h"
#include "support/injected_faults.h"
#include "support/temp_tree.h"

namespace quillon::platform {
namespace {

using test::TempTree;

class TrashEmpty : public ::testing::Test {
 protected:
  // The trash's folders, empty.
  void MakeTrash() {
    for (const char* folder : {"Trash", "Trash/files", "Trash/info"}) tree_.MakeDir(folder);
  }
  // An item in the trash, with its info.
  void Trashed(const std::string& name) {
    tree_.WriteFile("Trash/info/" + name + ".trashinfo",
                    "[Trash Info]\nPath=/x/" + name + "\nDeletionDate=2024-07-03T11:46:40\n");
  }
  std::vector<TrashedItem> Everything() const { return ListTrash(trash_.folder); }

  TempTree tree_;
  TrashFolder trash_{tree_.Path("Trash"), {}};
};

TEST_F(TrashEmpty, ItemsGoWithTheirInfosAndWhatCannotGoKeepsItsInfo) {
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    MakeTrash();
    tree_.WriteFile("Trash/files/a", "a");
    Trashed("a");
    tree_.WriteFile("Trash/files/star*?", "a name, not a pattern");
    Trashed("star*?");
    // A folder of many files, enough for the workers to start on their own.
    tree_.MakeDir("Trash/files/many");
    for (int i = 0; i < 4; ++i) {
      const std::string sub = "Trash/files/many/" + std::to_string(i);
      tree_.MakeDir(sub);
      for (int j = 0; j < 100; ++j) tree_.WriteFile(sub + "/" + std::to_string(j), "x");
    }
    Trashed("many");
    tree_.MakeDir("Trash/files/my dir");
    Trashed("my dir");
    tree_.MakeDir("Trash/files/bad");
    tree_.WriteFile("Trash/files/bad/stuck", "stuck");
    tree_.WriteFile("Trash/files/bad/free", "free");
    Trashed("bad");
    tree_.WriteFile("Trash/files/stray", "no info");
    Trashed("orphan");  // an info whose item is gone
    tree_.WriteFile("Trash/directorysizes",
                    "4096 1720000000 many\n4096 1720000000 my%20dir\n4096 1720000000 bad\n"
                    "4096 1720000000 elsewhere\nnot a line\n");

    test::InjectedFaults faults;
    faults.Fail(test::InjectedFaults::Call::kRemove, EACCES, "bad/stuck");
    std::vector<TrashDeletionFailure> failures;
    {
      const ScopedFileSystemCalls installed(faults);
      failures = EmptyTrash(trash_, Everything(), threads);
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, tree_.Path("Trash/files/bad"));
    EXPECT_EQ(failures[0].reason,
              "cannot delete '" + tree_.Path("Trash/files/bad/stuck") + "': Permission denied");
    // The rest of what could not go went: as rm -rf does.
    EXPECT_EQ(tree_.List("Trash/files"), (std::vector<std::string>{"bad/", "bad/stuck"}));
    EXPECT_EQ(tree_.List("Trash/info"), std::vector<std::string>{"bad.trashinfo"});
    EXPECT_EQ(tree_.Read("Trash/directorysizes"),
              "4096 1720000000 bad\n4096 1720000000 elsewhere\nnot a line\n");
    EXPECT_EQ(Everything().size(), 1u);

    // Once it can go, it goes with its info and its line.
    EXPECT_EQ(EmptyTrash(trash_, Everything(), threads).size(), 0u);
    EXPECT_EQ(tree_.List("Trash"), (std::vector<std::string>{"directorysizes", "files/", "info/"}));
    EXPECT_EQ(tree_.Read("Trash/directorysizes"), "4096 1720000000 elsewhere\nnot a line\n");
    std::filesystem::remove_all(tree_.Path("Trash"));
  }
}

// Only the items asked for go, and only from the trash named: an item of another folder is
// refused, never deleted.
TEST_F(TrashEmpty, OnlyTheItemsAskedForGoAndOnlyFromThatTrash) {
  MakeTrash();
  tree_.WriteFile("Trash/files/old", "old");
  Trashed("old");
  tree_.WriteFile("Trash/files/new", "new");
  Trashed("new");
  tree_.WriteFile("precious", "precious");
  std::vector<TrashedItem> items;
  for (const TrashedItem& item : Everything())
    if (item.files_path.ends_with("/old")) items.push_back(item);
  ASSERT_EQ(items.size(), 1u);
  TrashedItem outside;
  outside.files_path = tree_.Path("precious");
  items.push_back(outside);
  const std::vector<TrashDeletionFailure> failures = EmptyTrash(trash_, items, 1);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].path, tree_.Path("precious"));
  EXPECT_EQ(tree_.Read("precious"), "precious");
  EXPECT_EQ(tree_.List("Trash/files"), std::vector<std::string>{"new"});
  EXPECT_EQ(tree_.List("Trash/info"), std::vector<std::string>{"new.trashinfo"});
}

// A volume's shared trash folder lets its owner rename what is in it: this user's trash there may be
// swapped for a link to another folder between a listing and what follows. What is listed is read
// from the trash as deletion trusts it, so that another's items, with dates of their choosing, are
// never taken for this user's.
TEST_F(TrashEmpty, AVolumesTrashSwappedForALinkListsNothing) {
  fileop_test::TmpfsMount volume;
  if (!volume.ok()) GTEST_SKIP() << volume.why_not();
  namespace fs = std::filesystem;
  const std::string shared = volume.root() + "/.Trash";
  const std::string own = shared + "/" + std::to_string(::geteuid());
  fs::create_directories(own + "/files");
  fs::create_directories(own + "/info");
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  { std::ofstream(own + "/files/recent") << "kept"; }
  {
    std::ofstream(own + "/info/recent.trashinfo")
        << "[Trash Info]\nPath=recent\nDeletionDate=2999-01-01T00:00:00\n";
  }
  tree_.MakeDir("other");
  tree_.MakeDir("other/files");
  tree_.MakeDir("other/info");
  tree_.WriteFile("other/files/recent", "another's");
  tree_.WriteFile("other/info/recent.trashinfo",
                  "[Trash Info]\nPath=recent\nDeletionDate=2001-01-01T00:00:00\n");
  const TrashFolder trash{own, volume.root()};
  ASSERT_EQ(ListTrash(trash.folder, trash.topdir).size(), 1u);

  fs::rename(own, shared + "/moved");
  fs::create_directory_symlink(tree_.Path("other"), own);
  const std::vector<TrashedItem> listed = ListTrash(trash.folder, trash.topdir);
  fs::remove(own);
  fs::rename(shared + "/moved", own);
  EXPECT_EQ(listed.size(), 0u);
  std::vector<TrashedItem> old;
  for (const TrashedItem& item : listed)
    if (item.deletion_date < "2002") old.push_back(item);
  EmptyTrash(trash, old, 1);
  std::string kept;
  std::getline(std::ifstream(own + "/files/recent"), kept);
  EXPECT_EQ(kept, "kept");
  EXPECT_TRUE(fs::exists(own + "/info/recent.trashinfo"));
}

}  // namespace
}  // namespace quillon::platform
