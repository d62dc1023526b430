// A display on POSIX: a platform chosen, an X server or a Wayland compositor named.
#include <cstdlib>

#include "quillon/vcl/headless.h"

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

}  // namespace quillon::vcl
