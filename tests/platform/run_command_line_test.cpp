// The command line of an auto-start value: split as the C run-time library splits one, and
// joined so that it splits back into the same words.
#include "quillon/platform/run_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon::platform {
namespace {

TEST(RunCommandLine, SplitsAndJoinsBackUnchanged) {
  struct Case {
    std::string data;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"", {}},
      {"/usr/bin/app", {"/usr/bin/app"}},
      {"/opt/My App/app", {"/opt/My App/app"}},  // a path alone, as the component writes one
      {"\"/opt/My App/app\"", {"/opt/My App/app"}},
      {"\"/bin/a\" --tray \"two words\" \"\"", {"/bin/a", "--tray", "two words", ""}},
      {"\"/bin/a\" \"say \\\"hi\\\"\" back\\slash \"end\\\\\"",
       {"/bin/a", "say \"hi\"", "back\\slash", "end\\"}},
      {"\"\\\"odd\"", {"\"odd"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitRunCommandLine(c.data), c.arguments) << c.data;
    // Joining gives the one form of each; a path alone stays bare.
    EXPECT_EQ(SplitRunCommandLine(JoinRunCommandLine(c.arguments)), c.arguments) << c.data;
  }
  EXPECT_EQ(JoinRunCommandLine({"/opt/My App/app"}), "/opt/My App/app");
  EXPECT_EQ(JoinRunCommandLine({"/bin/a", "x y", "a\\\"b", "c\\"}), "\"/bin/a\" \"x y\" \"a\\\\\\\"b\" c\\");
  // Blanks between words, and at either end, are only separators.
  EXPECT_EQ(SplitRunCommandLine("\"/bin/a\"   x\t y "), (std::vector<std::string>{"/bin/a", "x", "y"}));
}

}  // namespace
}  // namespace quillon::platform
