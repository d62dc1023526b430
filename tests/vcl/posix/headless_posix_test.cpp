// What a display is on POSIX: one of three variables names it.
#include "quillon/vcl/headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/scoped_env.h"

namespace quillon::vcl {
namespace {

TEST(Headless, DisplayFromAnyOfThreeVariables) {
  test::ScopedEnv env(
      {{"QT_QPA_PLATFORM", std::nullopt}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
  struct Case {
    std::optional<std::string> platform, display, wayland;
    bool has_display;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::nullopt, false},
      {std::nullopt, std::string(""), std::string(""), false},  // set but empty names nothing
      {std::nullopt, std::string(":99"), std::nullopt, true},
      {std::nullopt, std::nullopt, std::string("wayland-0"), true},
      {std::string("offscreen"), std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    env.Set("QT_QPA_PLATFORM", c.platform);
    env.Set("DISPLAY", c.display);
    env.Set("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(HasDisplay(), c.has_display) << c.display.value_or("-") << " " << c.wayland.value_or("-");
  }
  env.Set("QT_QPA_PLATFORM", std::nullopt);
  env.Set("DISPLAY", std::nullopt);
  env.Set("WAYLAND_DISPLAY", std::nullopt);
  UseOffscreenWhenHeadless();
  EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
}

// fontconfig gives the offscreen platform its fonts; no font folder is chosen for it.
TEST(Headless, OffscreenNamesNoFontFolder) {
  test::ScopedEnv env({{"QT_QPA_PLATFORM", std::nullopt}, {"QT_QPA_FONTDIR", std::nullopt}});
  UseOffscreenUnlessPlatformChosen();
  EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
  EXPECT_EQ(std::getenv("QT_QPA_FONTDIR"), nullptr);
}

}  // namespace
}  // namespace quillon::vcl
