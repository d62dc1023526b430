#include "quillon/platform/executable.h"

#include <unistd.h>

#include <utility>

namespace quillon::platform {

namespace {
std::optional<std::string>& Override() {
  static std::optional<std::string> path;
  return path;
}
}  // namespace

std::string ExecutablePath() {
  if (Override()) return *Override();
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void SetExecutablePath(std::optional<std::string> path) {
  Override() = std::move(path);
}

}  // namespace quillon::platform
