/*
 * Returns the executable path: the override given to SetExecutablePath while there is one,
 * otherwise the system's answer. Setting nullopt removes the override.
 */
#include "quillon/platform/executable.h"

#include <utility>

#include "system_backend.h"

namespace quillon::platform {

namespace {
std::optional<std::string>& Override() {
  static std::optional<std::string> path;
  return path;
}
}  // namespace

std::string ExecutablePath() {
  if (Override()) return *Override();
  return SystemExecutablePath();
}

void SetExecutablePath(std::optional<std::string> path) {
  Override() = std::move(path);
}

}  // namespace quillon::platform
