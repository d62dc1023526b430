// quillon.exe autorun on the registry's own Run keys. These are the machine's real keys, so
// the test runs only under wine in a prefix chosen for the run (WINEPREFIX set, as the CI
// step and the notes set it), with a value name of its own that it removes again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "run_tool_win32.h"
#include "support/temp_tree.h"

namespace quillon::test {
namespace {

bool UnderWineInAChosenPrefix() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr &&
         std::getenv("WINEPREFIX") != nullptr;
}

class AutorunWin32Command : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UnderWineInAChosenPrefix()) GTEST_SKIP() << "the Run keys are this machine's own";
  }
  void TearDown() override {
    if (!UnderWineInAChosenPrefix()) return;
    RunTool({"autorun", "disable", name_});
    RunTool({"autorun", "disable", "--machine", name_});
    RunTool({"autorun", "disable", "--machine", "--service", name_});
  }
  const std::string name_ = "Quillon Test " + std::to_string(GetCurrentProcessId());
};

TEST_F(AutorunWin32Command, EnableStatusAndDisableGoThroughTheRunKeys) {
  ToolResult r =
      RunTool({"autorun", "enable", name_, "--", "C:\\Program Files\\My App\\app.exe", "--quiet", "a \"b\""});
  ASSERT_EQ(r.exitCode, 0u) << r.err;
  r = RunTool({"autorun", "status", name_});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  EXPECT_EQ(r.out, "current user\tRun\t\"C:\\Program Files\\My App\\app.exe\" --quiet \"a \\\"b\\\"\"\n");

  // For the machine, only a program that the system and the administrators alone may change;
  // a file in the temporary folder is the user's. What was registered before stays.
  const TempTree tree;
  const std::string program = tree.WriteFile("app.exe");
  r = RunTool({"autorun", "enable", "--machine", name_, "--", program});
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_NE(r.err.find("is refused for the machine: "), std::string::npos) << r.err;
  r = RunTool({"autorun", "status", name_});
  EXPECT_EQ(r.out, "current user\tRun\t\"C:\\Program Files\\My App\\app.exe\" --quiet \"a \\\"b\\\"\"\n");

  r = RunTool({"autorun", "disable", name_});
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  r = RunTool({"autorun", "disable", "--machine", name_});
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_NE(r.err.find("is not registered for the machine"), std::string::npos) << r.err;
}

TEST_F(AutorunWin32Command, ARelativeProgramIsMadeFullAndWrongArgumentsAreUsageErrors) {
  ToolResult r = RunTool({"autorun", "enable", name_, "--", "bin\\app.exe"});
  ASSERT_EQ(r.exitCode, 0u) << r.err;
  r = RunTool({"autorun", "status", name_});
  EXPECT_NE(r.out.find(":\\"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\\bin\\app.exe\n"), std::string::npos) << r.out;

  EXPECT_EQ(RunTool({"autorun", "enable", "--service", name_, "--", "C:\\app.exe"}).exitCode, 2u);
  EXPECT_EQ(RunTool({"autorun", "status", ""}).exitCode, 2u);
  EXPECT_EQ(RunTool({"autorun", "enable", name_}).exitCode, 2u);
}

}  // namespace
}  // namespace quillon::test
