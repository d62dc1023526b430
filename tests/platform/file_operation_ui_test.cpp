// The silent UI of file operations, and how requests reach the engine.
#include <gtest/gtest.h>

#include <memory>

#include "support/file_operation_fixture.h"

namespace quillon::platform {
namespace {

TEST(FileOperationRequest, RequestsThatMakeNoSenseFailWithoutTouchingAnything) {
  test::TempTree tree;
  tree.WriteFile("a", "a");
  // One scripted UI serves all the cases, so the check of its error list after the loop covers
  // every one of them.
  fileop_test::ScriptedUi ui;
  struct Case {
    const char* name;
    std::uint32_t function;
    std::vector<std::string> sources;
    std::vector<std::string> targets;
    int code;
  };
  // The slash after the target in "target is a file" asks for a folder; as a is a plain file, the
  // copy must end with ENOTDIR rather than write over it.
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
    // The recorder changes the request as well as returning a code, which shows that it was handed
    // the caller's own structure and that its result comes back unchanged.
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
  // This string owns the bytes pFrom points at, so it has to outlive both SHFileOperationA calls
  // made with it.
  const std::string from = fileop_test::DoubleNulList({tree.Path("f")});
  request = {};
  request.hwnd = &owner;
  request.wFunc = FO_DELETE;
  request.pFrom = from.c_str();
  {
    const ScopedFileOperationUiFactory installed(factory);
    EXPECT_EQ(SHFileOperationA(&request), kFileOperationCancelled);
    // The silent UI refuses too, so the cancel code alone would not tell which UI was asked. The
    // recorded window does, since only this factory sets it.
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
  // With FOF_MULTIDESTFILES the target g is the name of the copy, not a folder to copy into.
  // FOF_CONFIRMMOUSE must not add a question to that, so the UI's list of questions stays empty.
  const auto result = fileop_test::RunOperation(FO_COPY, {tree.Path("f")}, {tree.Path("g")},
                                                FOF_CONFIRMMOUSE | FOF_MULTIDESTFILES, ui);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(tree.Read("g"), "f");
  EXPECT_TRUE(ui.asked.empty());
}

}  // namespace
}  // namespace quillon::platform
