// Reading a file as raw bytes, from its start to its end or at chosen positions. The CRC
// calculator reads through this interface, so a test can put a fake in its place; the
// system's own input goes through the system-call seam (file_system_calls.h), whose faults
// it passes on. A call that fails returns -1 and leaves the reason in errno, as the
// system's calls do.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "quillon/platform_export.h"

namespace quillon::platform {

class QUILLON_PLATFORM_EXPORT IFileInput {
 public:
  virtual ~IFileInput() = default;

  // Opens `path` for reading only. Returns a handle (>= 0), or -1 when it cannot be opened
  // (errno ENOENT for a missing file).
  virtual int Open(const std::string& path) = 0;

  // What OpenRegular returns for a path that names something other than a regular file.
  static constexpr int kNotRegularFile = -2;

  // Opens `path` for reading only when it names a regular file, without ever waiting on it:
  // what is not one (a FIFO, a device, a folder) is not opened at all, the open does not block
  // (O_NONBLOCK), and the type is checked again on the descriptor, so that a file swapped for
  // a FIFO in between is refused too. Returns a handle, kNotRegularFile, or -1 (errno set).
  virtual int OpenRegular(const std::string& path) = 0;

  // Reads up to `size` bytes of the open file into `buffer`, continuing where the previous
  // read ended. Returns the number of bytes read, 0 at the end of the file, or -1.
  virtual std::ptrdiff_t Read(int handle, void* buffer, size_t size) = 0;

  // The size in bytes of the open file when it is a regular file, whose bytes ReadAt can
  // read at any position; -1 for anything else (errno ESPIPE for a pipe, a terminal or a
  // device) or when the size cannot be learnt. An input that keeps this default is read
  // from start to end with Read only.
  virtual int64_t RegularFileSize(int handle) {
    (void)handle;
    errno = ESPIPE;
    return -1;
  }

  // Reads up to `size` bytes at `offset` into `buffer`, leaving the position that Read
  // continues from where it is. Returns the number of bytes read, 0 at or past the end, or
  // -1. Several threads may call it at once on the same handle.
  virtual std::ptrdiff_t ReadAt(int handle, void* buffer, size_t size, int64_t offset) {
    (void)handle, (void)buffer, (void)size, (void)offset;
    errno = ESPIPE;
    return -1;
  }

  // Closes a handle that Open gave; the handle is gone afterwards whatever the result.
  // Returns 0, or -1.
  virtual int Close(int handle) = 0;
};

// The process's own file system through the seam in use: open(2) with O_RDONLY, read(2),
// fstat(2), pread(2), close(2), and stat(2) for OpenRegular; an interrupted call is retried.
QUILLON_PLATFORM_EXPORT IFileInput& SystemFileInput();

}  // namespace quillon::platform
