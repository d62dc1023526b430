// The running program's path on Windows: GetModuleFileNameW of the process's own module.
#include <windows.h>

#include <string>

#include "quillon/rtl/wide_text.h"
#include "system_backend.h"

namespace quillon::platform {

std::string SystemExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A path that fills the buffer was cut short: try again with room for more.
    if (length < path.size()) {
      path.resize(length);
      return rtl::Utf8FromWide(path);
    }
    if (path.size() >= 32'768) return {};  // longer than any path the system has
    path.resize(path.size() * 2);
  }
}

}  // namespace quillon::platform
