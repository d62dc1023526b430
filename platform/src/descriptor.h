// The platform's one owner of a file descriptor: closes it through the system-call seam on
// every way out of a scope.
#pragma once

#include <cerrno>
#include <utility>

#include "quillon/platform/file_system_calls.h"

namespace quillon::platform {

class Descriptor {
 public:
  Descriptor() = default;
  // Takes `fd` (a negative value owns nothing) and closes it with `os`.
  Descriptor(FileSystemCalls& os, int fd) : os_(&os), fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : os_(other.os_), fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      os_ = other.os_;
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }

  // Closes now and reports close's own failure (a write that failed late, on NFS say) as an
  // errno value, 0 when it closed. The descriptor is gone either way: Linux frees it even
  // when close fails, so a close is never retried.
  int Close() {
    const int fd = std::exchange(fd_, -1);
    if (fd < 0 || os_->Close(fd) == 0) return 0;
    return errno;
  }

 private:
  void Reset() {
    if (fd_ >= 0) {
      const int saved = errno;  // a failure being reported survives the clean-up
      os_->Close(std::exchange(fd_, -1));
      errno = saved;
    }
  }

  FileSystemCalls* os_ = nullptr;
  int fd_ = -1;
};

}  // namespace quillon::platform
