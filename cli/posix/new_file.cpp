/*
 * Writes bytes to a path as a new file. A file or link already there is removed first and never
 * written through, and exclusive creation fails if another takes its place. The result is 0 or an
 * errno value.
 */
#include "new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "quillon/platform/file_system_calls.h"

namespace quillon::cli {

int WriteNewFile(const std::string& path, std::string_view bytes) {
  platform::FileSystemCalls& os = platform::CurrentFileSystemCalls();
  struct stat st {};
  if (os.FstatAt(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode) &&
      os.UnlinkAt(AT_FDCWD, path.c_str(), 0) != 0 && errno != ENOENT)
    return errno;
  const int fd =
      os.OpenAt(AT_FDCWD, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = 0;
  while (!bytes.empty() && error == 0) {
    const ssize_t n = os.Write(fd, bytes.data(), bytes.size());
    if (n > 0)
      bytes.remove_prefix(static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR)
      error = n == 0 ? EIO : errno;
  }
  // Closing can reveal a late write error, but an earlier one is kept.
  if (os.Close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace quillon::cli
