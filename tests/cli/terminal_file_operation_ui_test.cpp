// The tool's terminal UI of file operations, over an in-memory input and output.
#include "terminal_file_operation_ui.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "console.h"

namespace quillon::cli {
namespace {

using platform::CollisionAction;
using platform::CollisionAnswer;
using platform::ProgressTotals;

// A terminal UI over an in-memory input and a captured output.
class TerminalFixture {
 public:
  // The input is copied into a member because the stream reads from those bytes for as long as it
  // is open. If fmemopen refuses a length of zero, in_ stays null and the UI reads the test's own
  // standard input. The output stream keeps the addresses of buffer_ and size_, so a fixture must
  // stay where it was made.
  explicit TerminalFixture(const std::string& input, bool bar = false) : input_(input) {
    in_ = ::fmemopen(input_.data(), input_.size(), "r");
    out_ = ::open_memstream(&buffer_, &size_);
    ui = std::make_unique<TerminalFileOperationUi>(in_ != nullptr ? in_ : stdin, out_, bar, "copy", &record);
  }
  // The UI goes first, as it was given both streams. The output buffer may be freed only after
  // fclose, which can still write to it and move it.
  ~TerminalFixture() {
    ui.reset();
    if (in_ != nullptr) std::fclose(in_);
    std::fclose(out_);
    std::free(buffer_);
  }
  // buffer_ and size_ are brought up to date only by a flush or a close, so reading them without
  // fflush could miss text or use an old pointer.
  std::string output() {
    std::fflush(out_);
    return std::string(buffer_, size_);
  }
  // Declared before the UI, which is given its address, so that it also outlives it.
  QuestionRecord record;
  std::unique_ptr<TerminalFileOperationUi> ui;

 private:
  std::string input_;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
};

TEST(TerminalFileOperationUi, CollisionAnswersAreReadUntilOneMakesSense) {
  struct Case {
    const char* input;
    CollisionAction action;
    bool for_all;
    int prompts;
  };
  // A small letter answers for one file, a capital for all. An answer that makes no sense brings
  // the question again, and the end of input means skip for all: "x" is asked about twice, once
  // for the bad answer and once for the end. "R" shows that a last line without a newline still
  // counts.
  for (const Case& c :
       {Case{"o\n", CollisionAction::kOverwrite, false, 1}, Case{"O\n", CollisionAction::kOverwrite, true, 1},
        Case{"what\nS\n", CollisionAction::kSkip, true, 2}, Case{"r\n", CollisionAction::kRename, false, 1},
        Case{"R", CollisionAction::kRename, true, 1}, Case{"c\n", CollisionAction::kCancel, false, 1},
        Case{"", CollisionAction::kSkip, true, 1}, Case{"x\n", CollisionAction::kSkip, true, 2}}) {
    SCOPED_TRACE(c.input);
    TerminalFixture terminal(c.input);
    const CollisionAnswer answer = terminal.ui->AskCollision({"/src/a", "/dst/a", false});
    EXPECT_EQ(answer.action, c.action);
    EXPECT_EQ(answer.for_all, c.for_all);
    const std::string out = terminal.output();
    int prompts = 0;
    // Counts how often the question was written, starting one character further on each time so
    // that the same match is not found again.
    for (std::size_t at = out.find("'/dst/a' already exists"); at != std::string::npos;
         at = out.find("'/dst/a' already exists", at + 1))
      ++prompts;
    EXPECT_EQ(prompts, c.prompts) << out;
  }
}

TEST(TerminalFileOperationUi, YesOrNoQuestionsTakeNoAsTheDefault) {
  struct Case {
    const char* input;
    bool yes;
  };
  for (const Case& c : {Case{"y\n", true}, Case{"yes\n", true}, Case{"\n", false}, Case{"n\n", false},
                        Case{"", false}, Case{"maybe\ny\n", true}}) {
    SCOPED_TRACE(c.input);
    TerminalFixture terminal(c.input);
    EXPECT_EQ(terminal.ui->ConfirmDelete("/x/f", 3, true), c.yes);
    EXPECT_NE(terminal.output().find("move 3 items ('/x/f' and others) to the trash?"), std::string::npos);
    // The first question has used up its input, so the second one needs a terminal of its own.
    TerminalFixture again(c.input);
    EXPECT_EQ(again.ui->ConfirmMakeFolder("/new"), c.yes);
  }
}

TEST(TerminalFileOperationUi, ProgressBarAndErrorsGoToTheOutput) {
  TerminalFixture terminal("", true);
  ProgressTotals totals;
  // The bar starts with the title here; the test of the bar's text sets only a verb, and there it
  // starts with that.
  totals.title = "Backup";
  totals.items = 4;
  totals.bytes = 200;
  terminal.ui->BeginProgress(totals);
  // Reported between BeginProgress and EndProgress, so the message must come out whole although a
  // bar is on the screen.
  terminal.ui->ShowError("/p", "cannot copy '/p' to '/q': No space left on device");
  terminal.ui->EndProgress();
  const std::string out = terminal.output();
  EXPECT_NE(out.find("Backup ["), std::string::npos) << out;
  EXPECT_NE(out.find("0%  0 B of 200 B  0/4"), std::string::npos) << out;
  EXPECT_NE(out.find("quillon copy: cannot copy '/p' to '/q': no space left on device\n"), std::string::npos)
      << out;

  // Without a bar, neither beginning nor updating progress may write anything.
  TerminalFixture quiet("", false);
  quiet.ui->BeginProgress(totals);
  quiet.ui->UpdateProgress({1, 50, "/x"});
  EXPECT_EQ(quiet.output(), "");
  EXPECT_FALSE(quiet.ui->ShowsProgress());
}

TEST(TerminalFileOperationUi, ACancelRequestReachesEveryOperation) {
  TerminalFixture terminal("");
  EXPECT_FALSE(terminal.ui->CancelRequested());
  RequestCancel();
  EXPECT_TRUE(terminal.ui->CancelRequested());
  // The request is not held by one UI object, so it has to be taken back here, or later tests in
  // this process would start out cancelled.
  ResetCancel();
  EXPECT_FALSE(terminal.ui->CancelRequested());
}

TEST(TerminalFileOperationUi, NoAnswerFromAnInputThatIsNotATerminalIsRecorded) {
  TerminalFixture terminal("");
  EXPECT_FALSE(terminal.ui->ConfirmMakeFolder("/new"));
  EXPECT_EQ(terminal.record.unanswered, QuestionRecord::Question::kMakeFolder);
  EXPECT_NE(terminal.output().find("quillon copy: '/new' does not exist: make it as a folder? [y/N]"),
            std::string::npos)
      << terminal.output();
  // The result is the same "no" as above, but this one was typed: only the end of input is
  // recorded as unanswered.
  TerminalFixture answered("n\n");
  EXPECT_FALSE(answered.ui->ConfirmMakeFolder("/new"));
  EXPECT_EQ(answered.record.unanswered, QuestionRecord::Question::kNone);
}

TEST(TerminalFileOperationUi, AFailureOffersSkipRetryAndCancel) {
  struct Case {
    const char* input;
    platform::FailureAction action;
  };
  // The end of input cancels here, while for a collision it skips.
  for (const Case& c :
       {Case{"s\n", platform::FailureAction::kSkip}, Case{"what\nr\n", platform::FailureAction::kRetry},
        Case{"c\n", platform::FailureAction::kCancel}, Case{"", platform::FailureAction::kCancel}}) {
    SCOPED_TRACE(c.input);
    TerminalFixture terminal(c.input);
    EXPECT_EQ(terminal.ui->AskAboutFailure("/p", "cannot read '/p': Permission denied"), c.action);
    EXPECT_NE(terminal.output().find(
                  "quillon copy: cannot read '/p': permission denied: [s]kip, [r]etry, [c]ancel?"),
              std::string::npos)
        << terminal.output();
  }
}

TEST(TerminalFileOperationUi, TheBarShowsBytesRateAndTimeLeft) {
  ProgressTotals totals;
  totals.verb = "Copying";
  totals.items = 2;
  totals.bytes = std::uint64_t{4} << 30;
  // 1 GiB of 4 GiB in 8 seconds: 1024 MiB / 8 = 128 MiB/s, and the 3072 MiB left take 24 seconds.
  // A quarter done fills 5 of the bar's 20 cells.
  const platform::ProgressState state{0, std::uint64_t{1} << 30, "/src/big.iso"};
  using std::chrono::seconds;
  EXPECT_EQ(
      TerminalFileOperationUi::BarText(totals, state, seconds(8), 200),
      "Copying [=====               ] 25%  1.0 GiB of 4.0 GiB, 128 MiB/s, 0:24 left  0/2  '/src/big.iso'");
  // Before there is anything to measure a rate by, no rate.
  EXPECT_EQ(TerminalFileOperationUi::BarText(totals, {}, seconds(0), 200),
            "Copying [                    ] 0%  0 B of 4.0 GiB  0/2");
  // The full text is longer than 30 columns and is cut to exactly that width.
  EXPECT_EQ(TerminalFileOperationUi::BarText(totals, state, seconds(8), 30).size(), 30u);
}

TEST(TerminalFileOperationUi, EngineReasonsInTheToolsStyle) {
  EXPECT_EQ(TerminalFileOperationUi::ToolStyle("cannot copy 'a' to 'b': No space left on device"),
            "cannot copy 'a' to 'b': no space left on device");
  // "Invalid argument" is dropped together with its colon, where other reasons only lose their
  // capital.
  EXPECT_EQ(TerminalFileOperationUi::ToolStyle("refusing to delete '/': Invalid argument"),
            "refusing to delete '/'");
  // A name from the file system never reaches the terminal as a control sequence.
  EXPECT_EQ(TerminalFileOperationUi::ToolStyle("cannot find 'a\x1b[2J': No such file or directory"),
            "cannot find 'a\\033[2J': no such file or directory");
}

}  // namespace
}  // namespace quillon::cli
