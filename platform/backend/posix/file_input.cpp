// IFileInput over the system-call seam.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "interrupted.h"
#include "quillon/platform/file_input.h"
#include "quillon/platform/file_system_calls.h"

namespace quillon::platform {
namespace {

class SeamFileInput final : public IFileInput {
 public:
  int Open(const std::string& path) override {
    FileSystemCalls& os = CurrentFileSystemCalls();
    const int fd = RetryInterrupted(
        [&] { return os.OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0); });
    if (fd < 0) return -1;
    // The file is read once from start to end: let the kernel read ahead generously.
    // Only a hint, so its failure (a pipe, say) changes nothing.
    (void)os.PosixFadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
  }

  int OpenRegular(const std::string& path) override {
    FileSystemCalls& os = CurrentFileSystemCalls();
    struct stat st {};
    if (os.FstatAt(AT_FDCWD, path.c_str(), &st, 0) != 0) return -1;
    if (!S_ISREG(st.st_mode)) return kNotRegularFile;
    // Regular files ignore O_NONBLOCK, so it stays on for the reads.
    const int fd = RetryInterrupted(
        [&] { return os.OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0); });
    if (fd < 0) return -1;
    const int status = os.Fstat(fd, &st);
    if (status != 0 || !S_ISREG(st.st_mode)) {
      const int error = errno;
      os.Close(fd);
      if (status == 0) return kNotRegularFile;
      errno = error;
      return -1;
    }
    (void)os.PosixFadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
  }

  std::ptrdiff_t Read(int handle, void* buffer, size_t size) override {
    FileSystemCalls& os = CurrentFileSystemCalls();
    return RetryInterrupted([&] { return os.Read(handle, buffer, size); });
  }

  int64_t RegularFileSize(int handle) override {
    struct stat st;
    if (CurrentFileSystemCalls().Fstat(handle, &st) != 0) return -1;
    if (S_ISREG(st.st_mode)) return static_cast<int64_t>(st.st_size);
    errno = ESPIPE;
    return -1;
  }

  std::ptrdiff_t ReadAt(int handle, void* buffer, size_t size, int64_t offset) override {
    FileSystemCalls& os = CurrentFileSystemCalls();
    return RetryInterrupted([&] { return os.Pread(handle, buffer, size, static_cast<off_t>(offset)); });
  }

  int Close(int handle) override {
    // Linux releases the descriptor even when close reports EINTR, so it is never retried,
    // and nothing was lost: only EINTR is no failure.
    if (CurrentFileSystemCalls().Close(handle) == 0 || errno == EINTR) return 0;
    return -1;
  }
};

}  // namespace

IFileInput& SystemFileInput() {
  static SeamFileInput input;
  return input;
}

}  // namespace quillon::platform
