#include "quillon/vcl/headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quillon::vcl {
namespace {

// Sets the three display variables for one case and puts the old values back.
class DisplayEnvironment {
 public:
  DisplayEnvironment() {
    for (size_t i = 0; i < kNames.size(); ++i)
      if (const char* v = std::getenv(kNames[i])) saved_[i] = v;
  }
  ~DisplayEnvironment() {
    for (size_t i = 0; i < kNames.size(); ++i) Put(kNames[i], saved_[i]);
  }
  static void Put(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  static constexpr std::array<const char*, 3> kNames = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};

 private:
  std::array<std::optional<std::string>, 3> saved_;
};

TEST(Headless, DisplayFromAnyOfThreeVariables) {
  DisplayEnvironment guard;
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
    DisplayEnvironment::Put("QT_QPA_PLATFORM", c.platform);
    DisplayEnvironment::Put("DISPLAY", c.display);
    DisplayEnvironment::Put("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(HasDisplay(), c.has_display) << c.display.value_or("-") << " " << c.wayland.value_or("-");
  }
  DisplayEnvironment::Put("QT_QPA_PLATFORM", std::nullopt);
  DisplayEnvironment::Put("DISPLAY", std::nullopt);
  DisplayEnvironment::Put("WAYLAND_DISPLAY", std::nullopt);
  UseOffscreenWhenHeadless();
  EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
}

TEST(Headless, OneLineNamingTheWaysForward) {
  const std::string line = NoDisplayMessage("TrovixDemo");
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find("xvfb-run TrovixDemo"), std::string::npos);
  EXPECT_NE(line.find("quillon"), std::string::npos);
}

}  // namespace
}  // namespace quillon::vcl
