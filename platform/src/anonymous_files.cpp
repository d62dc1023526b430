#include "anonymous_files.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>

namespace quillon::platform {

int OpenAnonymousFile(FileSystemCalls& os, int dir_fd, mode_t mode) {
  const int fd = os.OpenAt(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  // Kernels and file systems without O_TMPFILE answer in several ways.
  if (fd < 0 && (errno == EISDIR || errno == EINVAL || errno == ENOTSUP)) errno = EOPNOTSUPP;
  return fd;
}

int LinkAnonymousFile(FileSystemCalls& os, int fd, int dir_fd, const char* name,
                      bool& by_descriptor_refused) {
  // By descriptor where the system allows it, else through the descriptor's name in /proc,
  // which costs a path walk more.
  if (!by_descriptor_refused) {
    if (os.LinkAt(fd, "", dir_fd, name, AT_EMPTY_PATH) == 0) return 0;
    if (errno != EPERM && errno != ENOENT && errno != EINVAL) return errno;
    by_descriptor_refused = true;
  }
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
  if (os.LinkAt(AT_FDCWD, proc_path, dir_fd, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  const int error = errno;
  struct stat proc;
  if (error == ENOENT && os.FstatAt(AT_FDCWD, "/proc/self/fd", &proc, 0) != 0) return EOPNOTSUPP;
  return error;
}

}  // namespace quillon::platform
