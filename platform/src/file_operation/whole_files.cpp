/*
 * Loops the seam's writes and reads until a whole small file or block has gone through, starting
 * again after EINTR.
 */
#include "whole_files.h"

#include <fcntl.h>

#include <cerrno>

#include "descriptor.h"

namespace quillon::platform::fileop {

int WriteAll(FileSystemCalls& os, int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = os.Write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

bool ReadRegularFileAt(FileSystemCalls& os, int dir_fd, const char* name, std::size_t max_size,
                       std::string& text, struct stat& st) {
  // O_NONBLOCK keeps the open from waiting for a FIFO's writer. Fstat looks at the opened
  // descriptor, so the file checked is the file read.
  const Descriptor fd(os, os.OpenAt(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
  if (!fd.valid() || os.Fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::size_t>(st.st_size) > max_size)
    return false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = os.Read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
    // The file may have grown since Fstat, so the limit is enforced on the bytes read too.
    if (text.size() > max_size) return false;
  }
}

}  // namespace quillon::platform::fileop
