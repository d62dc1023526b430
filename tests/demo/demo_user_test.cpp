// The demo driven as a user would, off screen, on a small temporary tree: type a mask and a folder, press
// "Start", read the rows, click one, read the labels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdio>

#include "Unit1.h"
#include "quillon/platform/directory.h"
#include "quillon/platform/fake_file_system.h"
#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/path_syntax.h"
#include "quillon/vcl/application.h"
#include "support/system_error_codes.h"
#include "support/temp_tree.h"
#include "support/time_zone.h"

namespace quillon::demo {
namespace {

constexpr time_t kMidnight = 1614816000;               // 2021-03-04 00:00:00 UTC
constexpr time_t kAccess = kMidnight + 86400 + 45296;  // 2021-03-05 12:34:56 UTC

class DemoUser : public testing::Test {
 protected:
  DemoUser() : settings_(rtl::FormatSettings()), utc_("UTC0") {
    rtl::FormatSettings() = rtl::TFormatSettings{};
    tree_.WriteFile("abc.txt", "abc", 0444);  // read-only; its CRC-32 from 0 has the top bit set
    tree_.SetTimes("abc.txt", kAccess, 0, kMidnight, 0);
    tree_.MakeDir("sub");
    tree_.WriteFile("sub/readme.txt", "hello\n");
    tree_.SetTimes("sub/readme.txt", kAccess, 0, kMidnight + 1, 0);
    tree_.WriteFile("other.dat", "x");
    vcl::Application->OnException = [this](rtl::TObject*, const std::exception& e) {
      errors_.emplace_back(e.what());
    };
    form_.Show();
    QApplication::processEvents();
  }
  ~DemoUser() override {
    form_.Close();
    vcl::Application->OnException = nullptr;
    rtl::FormatSettings() = settings_;
  }

  void Type(vcl::TEdit* edit, const std::string& text) {
    edit->EditWidget()->clear();
    QTest::keyClicks(edit->EditWidget(), QString::fromStdString(text));
  }
  void PressStart() {
    QTest::mouseClick(form_.Button1->ButtonWidget(), Qt::LeftButton);
    form_.WaitForSearch();
    QApplication::processEvents();
  }
  std::vector<std::string> Row(int32_t index) {
    vcl::TListItem row = form_.ListView1->Items()->Item(index);
    std::vector<std::string> texts{row.Caption()};
    for (int32_t i = 0; i < row.SubItems().Count(); ++i) texts.push_back(row.SubItems()[i]);
    return texts;
  }
  void ClickRow(int row) {
    QTreeView* view = form_.ListView1->TreeView();
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  }
  void ExpectCursorsAre(vcl::TCursor cursor) {
    EXPECT_EQ(form_.ListView1->Cursor(), cursor);
    EXPECT_EQ(form_.GroupBox1->Cursor(), cursor);
    EXPECT_EQ(form_.Panel1->Cursor(), cursor);
  }

  rtl::TFormatSettings settings_;
  test::ScopedTimeZone utc_;
  test::TempTree tree_;
  TForm1 form_{nullptr};
  std::vector<std::string> errors_;
};

TEST_F(DemoUser, StartListsTheFoundFilesAndEverySearchAddsItsRows) {
  Type(form_.Edit1, "*.txt");
  Type(form_.Edit2, tree_.Root());
  PressStart();
  ASSERT_EQ(form_.ListView1->Items()->Count(), 2);
  const std::vector<std::string> abc = {"abc.txt",  tree_.Path("abc.txt"), "",        "3", Row(0)[4],
                                        "03/04/21", "03/05/21 12:34:56",   "R----A--"};
  const std::vector<std::string> readme = {
      "readme.txt",        tree_.Path("sub/readme.txt"), "",        "6", Row(1)[4],
      "03/04/21 00:00:01", "03/05/21 12:34:56",          "-----A--"};
  EXPECT_EQ(Row(0), abc);
  EXPECT_EQ(Row(1), readme);
  EXPECT_FALSE(Row(0)[4].empty());                    // the creation date: whatever the file system keeps
  EXPECT_EQ(form_.ListView1->Model().rowCount(), 2);  // and the view shows them
  EXPECT_EQ(form_.FindFiles1->SearchDir(), tree_.Root());
  EXPECT_EQ(form_.FindFiles1->FileMask(), "*.txt");

  PressStart();  // the same search again: every file listed twice
  ASSERT_EQ(form_.ListView1->Items()->Count(), 4);
  EXPECT_EQ(Row(2), abc);
  EXPECT_EQ(Row(3), readme);
  ExpectCursorsAre(vcl::crDefault);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DemoUser, EveryRowShowsWhatItsRecordMakesInTheFindersOrder) {
  // More rows than the list keeps texts of at once, in several folders, so rows are made again on demand.
  for (int d = 0; d < 3; ++d) {
    tree_.MakeDir("many" + std::to_string(d));
    for (int f = 0; f < 300; ++f)
      tree_.WriteFile("many" + std::to_string(d) + "/f" + std::to_string(f) + ".txt", std::string(f, 'x'),
                      f % 3 == 0 ? 0444 : 0644);
  }
  Type(form_.Edit1, "*.txt");
  Type(form_.Edit2, tree_.Root());
  PressStart();
  TFindFiles finder(nullptr);
  finder.SetSearchDir(tree_.Root());
  finder.SetFileMask("*.txt");
  finder.Execute();
  ASSERT_EQ(finder.Count(), 902);
  ASSERT_EQ(form_.ListView1->Items()->Count(), finder.Count());
  const QAbstractItemModel& shown = form_.ListView1->Model();
  ASSERT_EQ(shown.rowCount(), finder.Count());
  for (int pass = 0; pass < 2; ++pass) {  // in order, then backwards: no row keeps another's texts
    for (int32_t k = 0; k < finder.Count(); ++k) {
      const int32_t i = pass == 0 ? k : finder.Count() - 1 - k;
      const RowTexts want = FoundFileRow(*finder.Files()->Items(i));
      std::vector<std::string> texts{want.Caption};
      texts.insert(texts.end(), want.SubItems.begin(), want.SubItems.end());
      ASSERT_EQ(Row(i), texts) << "row " << i;
      for (int column = 0; column < 8; ++column)
        ASSERT_EQ(shown.data(shown.index(i, column), Qt::DisplayRole).toString().toStdString(),
                  texts[static_cast<size_t>(column)])
            << "row " << i << ", column " << column;
    }
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DemoUser, RowsKeepTheDateFormatOfTheSearchThatFoundThem) {
  // Off screen, so that no row's texts are made before the format changes but the first, whose height
  // the list takes.
  form_.Hide();
  form_.Edit1->SetText("*.txt");
  form_.Edit2->SetText(tree_.Root());
  form_.Button1Click(nullptr);
  form_.WaitForSearch();
  rtl::FormatSettings().DateSeparator = '-';
  rtl::FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  form_.Button1Click(nullptr);
  form_.WaitForSearch();
  ASSERT_EQ(form_.ListView1->Items()->Count(), 4);
  EXPECT_EQ(Row(3)[5], "04-03-2021 00:00:01");
  EXPECT_EQ(Row(1)[5], "03/04/21 00:00:01");  // as when it was found
}

TEST_F(DemoUser, AnEmptyMaskOrFolderDoesNothing) {
  struct Case {
    std::string mask, dir;
  };
  const std::vector<Case> cases = {{"", tree_.Root()}, {"*.txt", ""}, {"", ""}};
  for (const auto& c : cases) {
    Type(form_.Edit1, c.mask);
    Type(form_.Edit2, c.dir);
    PressStart();
    EXPECT_EQ(form_.ListView1->Items()->Count(), 0);
    EXPECT_EQ(form_.FindFiles1->SearchDir(), rtl::DefaultRootPath());  // the stored values, untouched
    EXPECT_EQ(form_.FindFiles1->FileMask(), "*.txt");
  }
}

TEST_F(DemoUser, ClickingARowShowsItsCrcAndProperties) {
  form_.Label2->SetCaption("untouched");
  form_.ListView1->Click();  // no row selected: nothing changes
  EXPECT_EQ(form_.Label2->Caption(), "untouched");

  Type(form_.Edit1, "*.txt");
  Type(form_.Edit2, tree_.Root());
  PressStart();
  ClickRow(0);
  EXPECT_EQ(form_.Label2->Caption(), "3395655888");  // CRC-32 of "abc" from 0: 0xCA6598D0, unsigned
  EXPECT_EQ(form_.Label11->Caption(), "");
  EXPECT_EQ(form_.Label12->Caption(), rtl::IncludeTrailingPathDelimiter(tree_.Root()));
  EXPECT_EQ(form_.Label13->Caption(), "abc.txt");
  EXPECT_FALSE(form_.Label14->Caption().empty());
  EXPECT_EQ(form_.Label15->Caption(), "03/04/21");  // exactly midnight: the date alone
  EXPECT_EQ(form_.Label16->Caption(), ".txt");
  EXPECT_FALSE(form_.Label17->Caption().empty());
  EXPECT_EQ(form_.Label18->Caption(), "R---A--");
  EXPECT_EQ(form_.Label13->Width(),
            QFontMetrics(form_.Label13->Font()->ToQFont()).horizontalAdvance("abc.txt"));

  ClickRow(1);
  EXPECT_EQ(form_.Label13->Caption(), "readme.txt");
  EXPECT_EQ(form_.Label12->Caption(), rtl::IncludeTrailingPathDelimiter(tree_.Path("sub")));
  EXPECT_EQ(form_.Label15->Caption(), "03/04/21 00:00:01");
  EXPECT_EQ(form_.Label18->Caption(), "----A--");
  EXPECT_EQ(form_.Label2->Caption(), "2281214339");  // CRC-32 of "hello\n" from 0
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DemoUser, ClickingTheSameRowAgainRecomputesTheCrcButKeepsTheProperties) {
  Type(form_.Edit1, "readme.txt");
  Type(form_.Edit2, tree_.Root());
  PressStart();
  ClickRow(0);
  EXPECT_EQ(form_.Label2->Caption(), "2281214339");
  EXPECT_EQ(form_.Label15->Caption(), "03/04/21 00:00:01");

  // The file changes; the same path is assigned again: the CRC is read anew, the properties are not.
  tree_.WriteFile("sub/readme.txt", "abc");
  tree_.SetTimes("sub/readme.txt", kAccess, 0, kMidnight + 7200, 0);
  ClickRow(0);
  EXPECT_EQ(form_.Label2->Caption(), "3395655888");
  EXPECT_EQ(form_.Label15->Caption(), "03/04/21 00:00:01");
}

TEST_F(DemoUser, ARowWhoseFileHasGoneReportsTheErrorAndKeepsTheLabels) {
  Type(form_.Edit1, "*.txt");
  Type(form_.Edit2, tree_.Root());
  PressStart();
  ClickRow(0);
  ASSERT_EQ(form_.Label13->Caption(), "abc.txt");
  std::remove(tree_.Path("sub/readme.txt").c_str());
  ClickRow(1);
  ASSERT_EQ(errors_.size(), 1u);  // the CRC's input error, through the application's handling
  EXPECT_EQ(errors_[0], "Cannot read " + tree_.Path("sub/readme.txt") + ": " +
                            rtl::SysErrorMessage(test::kMissingFileError));
  EXPECT_EQ(form_.Label13->Caption(), "abc.txt");
  EXPECT_EQ(form_.Label2->Caption(), "3395655888");
  ClickRow(0);  // the program goes on
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(DemoUser, ASearchThatFindsNothingAddsNoRowAndRestoresTheCursors) {
  form_.SetCursor(vcl::crArrow);  // the form's own cursor is what the three get back
  Type(form_.Edit1, "*.nothing");
  Type(form_.Edit2, tree_.Root());
  PressStart();
  EXPECT_EQ(form_.ListView1->Items()->Count(), 0);
  ExpectCursorsAre(vcl::crArrow);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DemoUser, AFailingSearchRestoresTheCursorsAndReportsTheError) {
  // A file whose time stamp lies past the year 9999 ends the search with a conversion error.
  {
    platform::FakeFileSystem fake;
    fake.AddDirectory("/", "data");
    fake.AddFile("/data", "good.txt");
    platform::FakeFileSystem::Entry bad{.name = "bad.txt"};
    bad.details.attributes = 0x20;
    bad.details.lastWriteTime = {0xFFFFFFFFu, 0x7FFFFFFFu};
    fake.Add("/data", bad);
    const platform::ScopedFileSystem installed(fake);

    Type(form_.Edit1, "*.txt");
    Type(form_.Edit2, "/data");
    PressStart();
  }
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Invalid argument to date encode");
  ExpectCursorsAre(vcl::crDefault);
  EXPECT_EQ(form_.ListView1->Items()->Count(), 1);  // the row found before the failure stays

  // The program goes on: the next search works.
  Type(form_.Edit2, tree_.Root());
  PressStart();
  EXPECT_EQ(form_.ListView1->Items()->Count(), 3);
  EXPECT_EQ(errors_.size(), 1u);
}

}  // namespace
}  // namespace quillon::demo
