// Starting Qt's platform on POSIX: offscreen finds the fonts through fontconfig by itself, and a
// platform that cannot start is a display that cannot be opened.
#include <cstdlib>

#include "quillon/vcl/headless.h"
#include "system_backend.h"

namespace quillon::vcl {

void PrepareOffscreenPlatform() {}

std::string PlatformStartFailedMessage(const std::string& program, const std::string&) {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (!display || !*display) display = std::getenv("DISPLAY");
  return DisplayFailedMessage(program, display ? display : "");
}

}  // namespace quillon::vcl
