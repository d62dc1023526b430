// IFileInput over POSIX file descriptors.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "quillon/platform/file_input.h"

namespace quillon::platform {
namespace {

class PosixFileInput final : public IFileInput {
 public:
  int Open(const std::string& path) override {
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -errno;
    // The file is read once from start to end: let the kernel read ahead generously.
    // Only a hint, so its failure (a pipe, say) changes nothing.
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
  }

  std::ptrdiff_t Read(int handle, void* buffer, size_t size) override {
    ssize_t n;
    do {
      n = ::read(handle, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -errno : n;
  }

  int Close(int handle) override {
    // Linux releases the descriptor even when close reports EINTR, so it is never retried.
    return ::close(handle) == 0 || errno == EINTR ? 0 : -errno;
  }
};

}  // namespace

IFileInput& SystemFileInput() {
  static PosixFileInput input;
  return input;
}

}  // namespace quillon::platform
