// The Win32 engine with a UI of its own (as the command-line tool has): the engine asks the
// questions, reports progress and takes a cancel between items, and the shell shows nothing.
#include "quillon/platform/win32_file_operation_engine.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace quillon::platform {
namespace {

// Answers as told, and keeps a line for every question and progress step.
struct ScriptedUi final : FileOperationUi {
  // These three point into the fixture and are not owned. They have no initial value, so the
  // engine's UI factory must set them before the UI is used; the log and the unused answers then
  // outlive the UI.
  std::vector<std::string>* log;
  std::deque<CollisionAnswer>* collisions;
  std::deque<FailureAction>* failures;
  bool confirm = true;
  int cancel_after = -1;  // CancelRequested turns true once this many items were started
  int started = 0;

  bool ShowsProgress() const override { return true; }
  void BeginProgress(const ProgressTotals& totals) override {
    log->push_back(totals.verb + " " + std::to_string(totals.items));
  }
  // Each update counts as one item started, which is what cancel_after is compared with.
  void UpdateProgress(const ProgressState&) override { ++started; }
  void EndProgress() override { log->push_back("end"); }
  // A negative limit never cancels, and 0 would cancel at the first check. With 1, the check after
  // the first update is the first to say yes.
  bool CancelRequested() override { return cancel_after >= 0 && started >= cancel_after; }
  bool ConfirmDelete(const std::string&, std::uint64_t count, bool to_trash) override {
    log->push_back("delete " + std::to_string(count) + (to_trash ? " to trash" : ""));
    return confirm;
  }
  bool ConfirmMakeFolder(const std::string& path) override {
    log->push_back("make " + path.substr(path.rfind('\\') + 1));
    return confirm;
  }
  CollisionAnswer AskCollision(const CollisionQuestion& question) override {
    log->push_back("collision " + question.target.substr(question.target.rfind('\\') + 1));
    // The answer is copied before the pop, which destroys the element. Once the script has run
    // out, a default-made answer is given.
    CollisionAnswer answer = collisions->empty() ? CollisionAnswer{} : collisions->front();
    if (!collisions->empty()) collisions->pop_front();
    return answer;
  }
  void ShowError(const std::string&, const std::string& reason) override {
    log->push_back("error " + reason);
  }
  FailureAction AskAboutFailure(const std::string&, const std::string&) override {
    log->push_back("failure");
    // A failure no test has scripted cancels, so an unexpected one ends the operation instead of
    // being passed over.
    FailureAction action = failures->empty() ? FailureAction::kCancel : failures->front();
    if (!failures->empty()) failures->pop_front();
    return action;
  }
};

// Holds the script and the log outside the UI, so that they last from one Run to the next within a
// test. A test that makes several requests clears log_ itself when it wants only the later lines.
class Win32EngineTest : public ::testing::Test {
 protected:
  Win32EngineTest() {
    for (const char* folder : {"src", "dst", "sub"}) tree_.MakeDir(folder);
  }
  // Runs one request; `from` and `to` are paths below the tree, one per element, or with a
  // leading "=" paths as they stand.
  int Run(std::uint32_t function, FILEOP_FLAGS flags, const std::vector<std::string>& from,
          const std::vector<std::string>& to = {}) {
    // Builds the double-NUL form the request takes: each path ends in a NUL and one more closes
    // the list, so "a" and "b" become a, NUL, b, NUL, NUL.
    const auto list = [&](const std::vector<std::string>& paths) {
      std::string text;
      for (const std::string& path : paths)
        text += (path.starts_with('=') ? path.substr(1) : tree_.Path(path)) + '\0';
      return text + '\0';
    };
    // The request holds bare pointers into these strings, so they must stay alive until the engine
    // returns.
    const std::string from_list = list(from), to_list = list(to);
    SHFILEOPSTRUCTA request;
    request.wFunc = function;
    request.pFrom = from_list.c_str();
    // A request without targets, such as a delete, passes null and not an empty list.
    request.pTo = to.empty() ? nullptr : to_list.c_str();
    request.fFlags = flags;
    request.lpszProgressTitle = "";
    const int result = engine_.Run(request);
    // Kept in the fixture because the request ends with this call.
    aborted_ = request.fAnyOperationsAborted != 0;
    return result;
  }

  test::TempTree tree_;
  std::vector<std::string> log_;
  std::deque<CollisionAnswer> collisions_;
  std::deque<FailureAction> failures_;
  bool confirm_ = true;
  int cancel_after_ = -1;
  // The factory reads confirm_ and cancel_after_ when the engine asks for a UI, not when the
  // fixture is built, so a test can set them before Run. The log and the queues are declared
  // earlier and so are destroyed after the engine that refers to them.
  Win32FileOperationEngine engine_{[this](HWND) {
    auto ui = std::make_unique<ScriptedUi>();
    ui->log = &log_;
    ui->collisions = &collisions_;
    ui->failures = &failures_;
    ui->confirm = confirm_;
    ui->cancel_after = cancel_after_;
    return ui;
  }};
  bool aborted_ = false;
};

TEST_F(Win32EngineTest, EachCollisionIsAskedAndAnsweredAsTheUserSays) {
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
    tree_.WriteFile(std::string("src\\") + name, "new");
    tree_.WriteFile(std::string("dst\\") + name, "old");
  }
  // The answers go to a.txt, b.txt and c.txt in turn. The third carries true, so d.txt is renamed
  // without a question: four collisions, but three lines in the log.
  collisions_ = {{CollisionAction::kSkip, false},
                 {CollisionAction::kOverwrite, false},
                 {CollisionAction::kRename, true}};  // and the same for every later one
  EXPECT_EQ(Run(FO_COPY, 0, {"src\\*.txt"}, {"dst"}), 0);
  // All questions come before progress begins, and the total of 4 still counts the declined a.txt.
  EXPECT_EQ(log_, (std::vector<std::string>{"collision a.txt", "collision b.txt", "collision c.txt",
                                            "Copying 4", "end"}));
  EXPECT_EQ(tree_.Read("dst\\a.txt"), "old");
  EXPECT_EQ(tree_.Read("dst\\b.txt"), "new");
  EXPECT_EQ(tree_.Read("dst\\c.txt"), "old");
  EXPECT_EQ(tree_.Read("dst\\c (2).txt"), "new");
  EXPECT_EQ(tree_.Read("dst\\d (2).txt"), "new");
  EXPECT_TRUE(aborted_);  // a.txt was declined
  EXPECT_EQ(engine_.LastFailure().skipped, 1u);

  log_.clear();
  // Cancelling at the first question leaves both sources in place, including b.txt, which was
  // never reached, so both count as not done.
  collisions_ = {{CollisionAction::kCancel, false}};
  EXPECT_EQ(Run(FO_MOVE, 0, {"src\\a.txt", "src\\b.txt"}, {"dst"}), kFileOperationCancelled);
  EXPECT_TRUE(tree_.Exists("src\\a.txt"));
  EXPECT_TRUE(tree_.Exists("src\\b.txt"));
  EXPECT_EQ(engine_.LastFailure().not_done, 2u);
}

TEST_F(Win32EngineTest, AFolderMergesIntoItsNamesakeOnceTheUserAgrees) {
  tree_.MakeDir("src\\d");
  tree_.MakeDir("dst\\d");
  tree_.WriteFile("src\\d\\x.txt", "new");
  tree_.WriteFile("src\\d\\y.txt", "new");
  tree_.WriteFile("dst\\d\\x.txt", "old");
  tree_.WriteFile("dst\\d\\z.txt", "old");
  // The one scripted answer is for the folder, and it must also cover x.txt inside it.
  collisions_ = {{CollisionAction::kOverwrite, false}};
  EXPECT_EQ(Run(FO_COPY, 0, {"src\\d"}, {"dst"}), 0);
  EXPECT_EQ(log_.front(), "collision d");
  EXPECT_EQ(tree_.Read("dst\\d\\x.txt"), "new");
  EXPECT_EQ(tree_.Read("dst\\d\\y.txt"), "new");
  // A file found only in the target survives, so the folder is merged and not replaced; the next
  // check shows that it was not put inside its namesake either.
  EXPECT_EQ(tree_.Read("dst\\d\\z.txt"), "old");
  EXPECT_FALSE(tree_.Exists("dst\\d\\d"));
}

TEST_F(Win32EngineTest, DeletingAndMakingAFolderAreAskedFirst) {
  tree_.WriteFile("a.txt");
  tree_.WriteFile("b.txt");
  confirm_ = false;
  EXPECT_EQ(Run(FO_DELETE, FOF_ALLOWUNDO, {"a.txt", "b.txt"}), kFileOperationCancelled);
  EXPECT_EQ(Run(FO_COPY, 0, {"a.txt", "b.txt"}, {"new"}), kFileOperationCancelled);
  // Neither request logs a progress line or an "end": a refusal comes before progress begins.
  EXPECT_EQ(log_, (std::vector<std::string>{"delete 2 to trash", "make new"}));
  EXPECT_TRUE(tree_.Exists("a.txt"));
  EXPECT_FALSE(tree_.Exists("new"));
  EXPECT_TRUE(aborted_);

  confirm_ = true;
  log_.clear();
  EXPECT_EQ(Run(FO_COPY, 0, {"a.txt", "b.txt"}, {"new"}), 0);
  EXPECT_TRUE(tree_.Exists("new\\b.txt"));
  // Without FOF_ALLOWUNDO the question no longer says "to trash", as the log below shows.
  EXPECT_EQ(Run(FO_DELETE, 0, {"a.txt", "new"}), 0);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"make new", "Copying 2", "end", "delete 2", "Deleting 2", "end"}));
  EXPECT_FALSE(tree_.Exists("a.txt"));
  EXPECT_FALSE(tree_.Exists("new"));
  // Unasked under FOF_NOCONFIRMATION.
  log_.clear();
  // FOF_SILENT is needed for the empty log too: this UI says it shows progress, so the delete
  // would otherwise log its total and "end".
  EXPECT_EQ(Run(FO_DELETE, FOF_NOCONFIRMATION | FOF_SILENT, {"b.txt"}), 0);
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(tree_.Exists("b.txt"));
}

TEST_F(Win32EngineTest, ACancelStopsBetweenItems) {
  tree_.WriteFile("a.txt");
  tree_.WriteFile("b.txt");
  tree_.WriteFile("c.txt");
  // The first update brings the count to 1, yet a.txt is still deleted because the cancel takes
  // effect only before the next item. That leaves b.txt and c.txt, hence the 2 not done.
  cancel_after_ = 1;
  EXPECT_EQ(Run(FO_DELETE, FOF_NOCONFIRMATION, {"a.txt", "b.txt", "c.txt"}), kFileOperationCancelled);
  EXPECT_FALSE(tree_.Exists("a.txt"));
  EXPECT_TRUE(tree_.Exists("b.txt"));
  EXPECT_TRUE(tree_.Exists("c.txt"));
  EXPECT_EQ(engine_.LastFailure().not_done, 2u);
  EXPECT_TRUE(aborted_);
}

TEST_F(Win32EngineTest, AMissingSourceIsSkippedOrStopsTheOperation) {
  tree_.WriteFile("a.txt", "a");
  failures_ = {FailureAction::kSkip};
  // A skipped source does not make the result an error; the caller learns of it from the aborted
  // flag and the skipped count.
  EXPECT_EQ(Run(FO_COPY, FOF_NOCONFIRMMKDIR, {"missing.txt", "a.txt"}, {"dst1"}), 0);
  EXPECT_EQ(tree_.Read("dst1\\a.txt"), "a");
  EXPECT_TRUE(aborted_);
  EXPECT_EQ(engine_.LastFailure().skipped, 1u);
  // With one target per source, the skipped one takes its target with it.
  failures_ = {FailureAction::kSkip};
  EXPECT_EQ(Run(FO_COPY, FOF_MULTIDESTFILES, {"missing.txt", "a.txt"}, {"x.txt", "y.txt"}), 0);
  // If only the source were dropped, a.txt would be paired with x.txt and its content would land
  // there.
  EXPECT_FALSE(tree_.Exists("x.txt"));
  EXPECT_EQ(tree_.Read("y.txt"), "a");

  // Without the error UI the first failure ends it, and is left to the caller to tell.
  log_.clear();
  EXPECT_EQ(Run(FO_COPY, FOF_NOCONFIRMMKDIR | FOF_NOERRORUI, {"a.txt", "missing.txt"}, {"dst2"}), 2);
  // The source a.txt exists and comes first, yet not even the target folder is made: the missing
  // source is found before anything is changed.
  EXPECT_FALSE(tree_.Exists("dst2"));
  EXPECT_TRUE(log_.empty());
  EXPECT_NE(engine_.LastFailure().reason.find("missing.txt': it does not exist"), std::string::npos)
      << engine_.LastFailure().reason;
}

TEST_F(Win32EngineTest, ARenameKeepsABareNameInItsFolderAndMayChangeOnlyTheCase) {
  tree_.WriteFile("sub\\a.txt", "a");
  EXPECT_EQ(Run(FO_RENAME, 0, {"sub\\a.txt"}, {"sub\\b.txt"}), 0);
  // The "=" passes the bare name without the tree's path, so the engine itself must place it in
  // the source's folder and not in the current one.
  EXPECT_EQ(Run(FO_RENAME, 0, {"sub\\b.txt"}, {"=B.TXT"}), 0);
  // No collision with itself, and no failure.
  EXPECT_EQ(log_, (std::vector<std::string>{"Renaming 1", "end", "Renaming 1", "end"}));
  // The listing is compared because it shows the letter case; a lookup by name would find the file
  // under either spelling.
  EXPECT_EQ(tree_.List("sub"), std::vector<std::string>{"B.TXT"});
}

TEST_F(Win32EngineTest, APathThatIsNotUtf8IsRefusedBeforeTheShellSeesIt) {
  // The byte 0xFF occurs nowhere in valid UTF-8. The "=" lets the test give the whole path, with
  // the bad byte in its last part.
  EXPECT_EQ(Run(FO_DELETE, FOF_NOCONFIRMATION, {"=" + tree_.Root() + "\\bad \xff name"}), EINVAL);
  EXPECT_TRUE(aborted_);
}

}  // namespace
}  // namespace quillon::platform
