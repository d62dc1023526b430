// The running program's path on Linux: what /proc/self/exe names.
#include "system_backend.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string_view>

#include "quillon/platform/file_system_calls.h"

namespace quillon::platform {

std::string SystemExecutablePath() {
  FileSystemCalls& os = CurrentFileSystemCalls();
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = os.ReadlinkAt(AT_FDCWD, "/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      // The kernel marks a program whose file was removed or replaced since it started (as a
      // package upgrade does). The program to start next time is the one at the path itself.
      constexpr std::string_view kDeleted = " (deleted)";
      struct stat st {};
      if (path.ends_with(kDeleted) && os.FstatAt(AT_FDCWD, path.c_str(), &st, 0) != 0)
        path.resize(path.size() - kDeleted.size());
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace quillon::platform
