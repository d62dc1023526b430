// The demo's search off the user-interface thread: the window lives while it runs, its rows come as they
// are found, and closing the window ends it. The walk is held at a gate in the file system, so what runs
// meanwhile is decided by the test, never by timing.
#include "background_search.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Unit1.h"
#include "quillon/platform/directory.h"
#include "quillon/platform/fake_file_system.h"
#include "quillon/vcl/application.h"

namespace quillon::demo {
namespace {

// Forwards to a fake, but holds the walk until released: at the first entry it lists, or where it opens
// the folder named `hold_at`; and counts the entries listed.
class GatedFileSystem final : public platform::FileSystem {
 public:
  explicit GatedFileSystem(platform::FileSystem& inner) : inner_(inner) {}
  void HoldAt(std::string folder) { hold_at_ = std::move(folder); }

  std::unique_ptr<platform::DirectoryReader> OpenDirectory(const std::string& path, bool follow) override {
    auto reader = inner_.OpenDirectory(path, follow);
    if (!reader) return nullptr;
    return std::make_unique<Reader>(*this, std::move(reader));
  }
  bool DescribePath(const std::string& path, platform::EntryDetails& details) override {
    return inner_.DescribePath(path, details);
  }

  void WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return held_; });
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  int Listed() {
    const std::lock_guard lock(mutex_);
    return listed_;
  }

 private:
  class Reader final : public platform::DirectoryReader {
   public:
    Reader(GatedFileSystem& fs, std::unique_ptr<platform::DirectoryReader> inner)
        : fs_(fs), inner_(std::move(inner)) {}
    bool Next(platform::DirectoryEntry& entry) override {
      {
        std::unique_lock lock(fs_.mutex_);
        ++fs_.listed_;
        if (fs_.hold_at_.empty()) fs_.Hold(lock);
      }
      return inner_->Next(entry);
    }
    bool Describe(std::string_view name, platform::EntryDetails& details) override {
      return inner_->Describe(name, details);
    }
    std::unique_ptr<platform::DirectoryReader> OpenChild(std::string_view name) override {
      if (name == fs_.hold_at_) {
        std::unique_lock lock(fs_.mutex_);
        fs_.Hold(lock);
      }
      auto child = inner_->OpenChild(name);
      return child ? std::make_unique<Reader>(fs_, std::move(child)) : nullptr;
    }
    platform::DirectoryId Id() override { return inner_->Id(); }
    bool MayBeMountRoot() const override { return inner_->MayBeMountRoot(); }

   private:
    GatedFileSystem& fs_;
    std::unique_ptr<platform::DirectoryReader> inner_;
  };

  void Hold(std::unique_lock<std::mutex>& lock) {
    held_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
  }

  platform::FileSystem& inner_;
  std::string hold_at_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
  int listed_ = 0;
};

constexpr int kFiles = 500;

class BackgroundSearchTest : public testing::Test {
 protected:
  BackgroundSearchTest() : gate_(fake_), installed_(gate_) {
    fake_.AddDirectory("/", "data");
    for (int i = 0; i < kFiles; ++i) fake_.AddFile("/data", "f" + std::to_string(i) + ".txt");
    finder_.SetSearchDir("/data");
    finder_.SetFileMask("*.txt");
    finder_.SetThreads(1);
  }

  platform::FakeFileSystem fake_;
  GatedFileSystem gate_;
  const platform::ScopedFileSystem installed_;
  TFindFiles finder_{nullptr};
};

TEST_F(BackgroundSearchTest, HandsTheRowsBackOnTheCallersThreadAsTheyAreFound) {
  // The walk gives the folder's own files, then holds where it enters the folder behind them.
  fake_.AddDirectory("/data", "later");
  fake_.AddFile("/data/later", "last.txt");
  gate_.HoldAt("later");
  TBackgroundSearch search;
  TFoundRows rows;
  TDateTexts dates;
  std::vector<std::string> names;
  int done = 0;
  ASSERT_TRUE(search.Start(
      finder_, rows,
      [&](size_t count) {
        EXPECT_GT(count, names.size());
        for (size_t i = names.size(); i < count; ++i) names.push_back(rows.Row(i, dates).Caption);
      },
      [&](std::exception_ptr error) {
        ++done;
        EXPECT_FALSE(error);
      }));
  gate_.WaitUntilHeld();
  EXPECT_FALSE(search.Start(finder_, rows, nullptr, [](auto) { ADD_FAILURE() << "a second search ran"; }));
  // Everything before the held folder arrives while the walk is held, in the finder's order.
  while (names.size() < kFiles) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_TRUE(search.Running());
  EXPECT_EQ(done, 0);
  EXPECT_EQ(names.front(), "f0.txt");
  EXPECT_EQ(names.back(), "f" + std::to_string(kFiles - 1) + ".txt");
  gate_.Release();
  search.Wait();
  EXPECT_FALSE(search.Running());
  EXPECT_EQ(done, 1);
  ASSERT_EQ(names.size(), kFiles + 1u);
  EXPECT_EQ(names.back(), "last.txt");
}

TEST_F(BackgroundSearchTest, AFailedWalkHandsOverWhatItFoundThenItsError) {
  platform::FakeFileSystem::Entry bad{.name = "zz_bad.txt"};
  bad.details.attributes = 0x20;
  bad.details.lastWriteTime = {0xFFFFFFFFu, 0x7FFFFFFFu};  // past the year 9999
  fake_.Add("/data", bad);
  gate_.Release();
  TBackgroundSearch search;
  TFoundRows rows;
  size_t rows_found = 0;
  std::string error_text;
  search.Start(
      finder_, rows, [&](size_t count) { rows_found = count; },
      [&](std::exception_ptr error) {
        try {
          if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
          error_text = e.what();
        }
      });
  search.Wait();
  EXPECT_EQ(rows_found, static_cast<size_t>(kFiles));
  EXPECT_EQ(error_text, "Invalid argument to date encode");
}

TEST_F(BackgroundSearchTest, AStoppedSearchEndsAtItsNextEntryAndHandsNothingBack) {
  TBackgroundSearch search;
  TFoundRows rows;
  bool called = false;
  search.Start(
      finder_, rows, [&](auto) { called = true; }, [&](auto) { called = true; });
  gate_.WaitUntilHeld();
  search.RequestStop();
  gate_.Release();
  search.Stop();
  QApplication::processEvents();
  EXPECT_FALSE(called);
  EXPECT_FALSE(search.Running());
  EXPECT_LT(gate_.Listed(), 5);  // not the whole folder of kFiles entries
}

TEST_F(BackgroundSearchTest, TheWindowLivesWhileTheSearchRuns) {
  std::vector<std::string> errors;
  vcl::Application->OnException = [&](rtl::TObject*, const std::exception& e) {
    errors.emplace_back(e.what());
  };
  auto form = std::make_unique<TForm1>(nullptr);
  form->Show();
  QApplication::processEvents();
  form->Edit1->SetText("*.txt");
  form->Edit2->SetText("/data");
  form->Button1->ButtonWidget()->click();
  gate_.WaitUntilHeld();
  EXPECT_TRUE(form->Searching());
  EXPECT_EQ(form->ListView1->Cursor(), vcl::crHourGlass);
  form->SetBounds(0, 0, 700, 500);  // resizes and repaints meanwhile
  QApplication::processEvents();
  EXPECT_EQ(form->Panel1->Width(), 700 - vcl::kFrameWidth);
  EXPECT_FALSE(form->Widget()->grab().isNull());
  form->Button1->ButtonWidget()->click();  // a second press while the first search runs adds nothing
  gate_.Release();
  form->WaitForSearch();
  EXPECT_EQ(form->ListView1->Items()->Count(), kFiles);
  EXPECT_EQ(form->ListView1->Cursor(), vcl::crDefault);

  // A window closed during a search ends it; nothing is left running or leaked (ASan watches).
  form->Button1->ButtonWidget()->click();
  form->Close();
  form.reset();
  QApplication::processEvents();
  vcl::Application->OnException = nullptr;
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace quillon::demo
