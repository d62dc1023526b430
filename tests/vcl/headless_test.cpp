/*
 * Checks that the offscreen platform is filled in just where QT_QPA_PLATFORM is unset or empty,
 * and that the message for a missing display is a single line giving the xvfb-run command with the
 * program's name.
 */
#include "quillon/vcl/headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/scoped_env.h"

namespace quillon::vcl {
namespace {

TEST(Headless, OffscreenForAPictureUnlessThePlatformIsChosen) {
  struct Case {
    std::optional<std::string> platform;
    const char* chosen;
  };
  const Case cases[] = {{std::nullopt, "offscreen"},
                        {std::string(""), "offscreen"},  // set but empty names nothing
                        {std::string("xcb"), "xcb"},
                        {std::string("offscreen:size=640x480"), "offscreen:size=640x480"}};
  for (const Case& c : cases) {
    // Sets the variable afresh for each case, since the call under test may write it; nullopt
    // stands for unset.
    test::ScopedEnv env("QT_QPA_PLATFORM", c.platform);
    UseOffscreenUnlessPlatformChosen();
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), c.chosen) << c.platform.value_or("-");
  }
}

TEST(Headless, OneLineNamingTheWaysForward) {
  const std::string line = NoDisplayMessage("TrovixDemo");
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find("xvfb-run TrovixDemo"), std::string::npos);
  EXPECT_NE(line.find("quillon"), std::string::npos);
}

}  // namespace
}  // namespace quillon::vcl
