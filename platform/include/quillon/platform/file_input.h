// Reading a file from its start to its end as raw bytes. The CRC calculator reads through
// this interface, so a test can put a fake in its place; the system's own input goes
// through the system-call seam (file_system_calls.h), whose faults it passes on. A call that
// fails returns -1 and leaves the reason in errno, as the system's calls do.
#pragma once

#include <cstddef>
#include <string>

namespace quillon::platform {

class IFileInput {
 public:
  virtual ~IFileInput() = default;

  // Opens `path` for reading only. Returns a handle (>= 0), or -1 when it cannot be opened
  // (errno ENOENT for a missing file).
  virtual int Open(const std::string& path) = 0;

  // Reads up to `size` bytes of the open file into `buffer`, continuing where the previous
  // read ended. Returns the number of bytes read, 0 at the end of the file, or -1.
  virtual std::ptrdiff_t Read(int handle, void* buffer, size_t size) = 0;

  // Closes a handle that Open gave; the handle is gone afterwards whatever the result.
  // Returns 0, or -1.
  virtual int Close(int handle) = 0;
};

// The process's own file system through the seam in use: open(2) with O_RDONLY, read(2),
// close(2); an interrupted call is retried.
IFileInput& SystemFileInput();

}  // namespace quillon::platform
