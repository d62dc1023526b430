// The terminal and silent UIs of file operations, and how requests reach the engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "quillon/platform/terminal_file_operation_ui.h"
#include "support/file_operation_fixture.h"

namespace quillon::platform {
namespace {

// A terminal UI over an in-memory input and a captured output.
class TerminalFixture {
 public:
  explicit TerminalFixture(const std::string& input, bool bar = false) : input_(input) {
    in_ = ::fmemopen(input_.data(), input_.size(), "r");
    out_ = ::open_memstream(&buffer_, &size_);
    ui = std::make_unique<TerminalFileOperationUi>(in_ != nullptr ? in_ : stdin, out_, bar);
  }
  ~TerminalFixture() {
    ui.reset();
    if (in_ != nullptr) std::fclose(in_);
    std::fclose(out_);
    std::free(buffer_);
  }
  std::string output() {
    std::fflush(out_);
    return std::string(buffer_, size_);
  }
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
    TerminalFixture again(c.input);
    EXPECT_EQ(again.ui->ConfirmMakeFolder("/new"), c.yes);
  }
}

TEST(TerminalFileOperationUi, ProgressBarAndErrorsGoToTheOutput) {
  TerminalFixture terminal("", true);
  ProgressTotals totals;
  totals.title = "Backup";
  totals.items = 4;
  totals.bytes = 200;
  terminal.ui->BeginProgress(totals);
  terminal.ui->ShowError("/p", "cannot copy '/p' to '/q': No space left on device");
  terminal.ui->EndProgress();
  const std::string out = terminal.output();
  EXPECT_NE(out.find("Backup ["), std::string::npos) << out;
  EXPECT_NE(out.find("0% 0/4"), std::string::npos) << out;
  EXPECT_NE(out.find("quillon: cannot copy '/p' to '/q': No space left on device\n"), std::string::npos)
      << out;

  TerminalFixture quiet("", false);
  quiet.ui->BeginProgress(totals);
  quiet.ui->UpdateProgress({1, 50, "/x"});
  EXPECT_EQ(quiet.output(), "");
  EXPECT_FALSE(quiet.ui->ShowsProgress());
}

TEST(TerminalFileOperationUi, ACancelRequestReachesEveryOperation) {
  TerminalFixture terminal("");
  EXPECT_FALSE(terminal.ui->CancelRequested());
  TerminalFileOperationUi::RequestCancel();
  EXPECT_TRUE(terminal.ui->CancelRequested());
  TerminalFileOperationUi::ResetCancel();
  EXPECT_FALSE(terminal.ui->CancelRequested());
}

TEST(FileOperationRequest, RequestsThatMakeNoSenseFailWithoutTouchingAnything) {
  test::TempTree tree;
  tree.WriteFile("a", "a");
  fileop_test::ScriptedUi ui;
  struct Case {
    const char* name;
    std::uint32_t function;
    std::vector<std::string> sources;
    std::vector<std::string> targets;
    int code;
  };
  const std::vector<Case> cases = {
      {"unknown function", 9, {tree.Path("a")}, {tree.Path("b")}, EINVAL},
      {"function 0", 0, {tree.Path("a")}, {tree.Path("b")}, EINVAL},
      {"no source", FO_COPY, {}, {tree.Path("b")}, EINVAL},
      {"no target", FO_COPY, {tree.Path("a")}, {}, EINVAL},
      {"missing source", FO_MOVE, {tree.Path("nothing")}, {tree.Root()}, ENOENT},
      {"target is a file", FO_COPY, {tree.Path("a")}, {tree.Path("a") + "/"}, ENOTDIR},
      {"delete of nothing", FO_DELETE, {}, {}, EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result =
        fileop_test::RunOperation(c.function, c.sources, c.targets, FOF_NOCONFIRMATION | FOF_NOERRORUI, ui);
    EXPECT_EQ(result.code, c.code) << result.failure.reason;
    EXPECT_FALSE(result.failure.reason.empty());
    EXPECT_EQ(tree.List(), (std::vector<std::string>{"a"}));
  }
  EXPECT_TRUE(ui.errors.empty());  // FOF_NOERRORUI
  EXPECT_EQ(SHFileOperationA(nullptr), EINVAL);
}

TEST(FileOperationRequest, TheEngineAndTheUiFactoryCanBeReplaced) {
  struct Recorder final : FileOperationEngine {
    int Run(SHFILEOPSTRUCTA& request) override {
      request.fAnyOperationsAborted = 1;
      return 42;
    }
  } recorder;
  SHFILEOPSTRUCTA request;
  {
    const ScopedFileOperationEngine installed(recorder);
    EXPECT_EQ(SHFileOperationA(&request), 42);
    EXPECT_EQ(request.fAnyOperationsAborted, 1);
  }

  // The built-in engine asks the installed factory for the UI, passing the owner window.
  test::TempTree tree;
  tree.WriteFile("f", "f");
  HWND seen = nullptr;
  int owner = 0;
  FileOperationUiFactory factory = [&seen](HWND hwnd) -> std::unique_ptr<FileOperationUi> {
    seen = hwnd;
    auto ui = std::make_unique<fileop_test::ScriptedUi>();
    ui->confirm_delete = false;
    return ui;
  };
  const std::string from = fileop_test::DoubleNulList({tree.Path("f")});
  request = {};
  request.hwnd = &owner;
  request.wFunc = FO_DELETE;
  request.pFrom = from.c_str();
  {
    const ScopedFileOperationUiFactory installed(factory);
    EXPECT_EQ(SHFileOperationA(&request), kFileOperationCancelled);
    EXPECT_EQ(seen, &owner);
    EXPECT_TRUE(tree.Exists("f"));
  }
  // Without a factory the silent UI answers "no".
  EXPECT_EQ(SHFileOperationA(&request), kFileOperationCancelled);
  EXPECT_TRUE(tree.Exists("f"));
}

TEST(FileOperationRequest, ConfirmMouseHasNoEffect) {
  test::TempTree tree;
  tree.WriteFile("f", "f");
  fileop_test::ScriptedUi ui;
  const auto result = fileop_test::RunOperation(FO_COPY, {tree.Path("f")}, {tree.Path("g")},
                                                FOF_CONFIRMMOUSE | FOF_MULTIDESTFILES, ui);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(tree.Read("g"), "f");
  EXPECT_TRUE(ui.asked.empty());
}

}  // namespace
}  // namespace quillon::platform
