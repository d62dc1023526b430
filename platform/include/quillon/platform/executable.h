// The path of the running program.
#pragma once

#include <optional>
#include <string>

#include "quillon/platform_export.h"

namespace quillon::platform {

// The full path of the running executable: the one set by SetExecutablePath, else what
// /proc/self/exe names (without the mark " (deleted)" that the kernel adds once the file was
// removed or replaced while the program runs). Empty when neither gives one.
QUILLON_PLATFORM_EXPORT std::string ExecutablePath();

// Makes ExecutablePath return the given path (for tests, or a program started through a
// launcher that wants its launcher registered); nothing goes back to /proc/self/exe.
QUILLON_PLATFORM_EXPORT void SetExecutablePath(std::optional<std::string> path);

}  // namespace quillon::platform
