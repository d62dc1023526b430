#include "quillon/vcl/headless.h"

#include <cstdlib>

namespace quillon::vcl {

namespace {
bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}
}  // namespace

bool HasDisplay() {
  return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

void UseOffscreenWhenHeadless() {
  if (!HasDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

std::string NoDisplayMessage(const std::string& program) {
  return program +
         ": no display (DISPLAY and WAYLAND_DISPLAY are unset); run it under a virtual one with 'xvfb-run " +
         program + "', or use the command-line tool 'quillon' (try 'quillon --help')";
}

}  // namespace quillon::vcl
