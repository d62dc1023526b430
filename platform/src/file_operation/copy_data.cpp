#include "copy_data.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>

namespace quillon::platform::fileop {

namespace {

// Reads into a buffer that starts on a page: reads into one that starts just past a page
// boundary are several times slower.
constexpr std::size_t kBufferAlignment = 4096;
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

struct AlignedFree {
  void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kBufferAlignment}); }
};

char* CopyBuffer() {
  thread_local std::unique_ptr<char[], AlignedFree> buffer(
      static_cast<char*>(::operator new[](kBufferBytes, std::align_val_t{kBufferAlignment})));
  return buffer.get();
}

// Failures of a fast path that only mean "not here": the slower path is tried instead.
bool Unsupported(int code) {
  return code == EOPNOTSUPP || code == ENOTTY || code == EXDEV || code == EINVAL || code == ENOSYS ||
         code == EBADF || code == ETXTBSY || code == EPERM;
}

int WriteAll(Context& ctx, int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ctx.os.Write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int ReadWrite(Context& ctx, int in_fd, int out_fd, std::uint64_t& copied) {
  char* buffer = CopyBuffer();
  std::size_t since_check = 0;
  for (;;) {
    const ssize_t n = ctx.os.Read(in_fd, buffer, kBufferBytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    const auto got = static_cast<std::size_t>(n);
    if (const int e = WriteAll(ctx, out_fd, buffer, got); e != 0) return e;
    copied += got;
    ctx.AddBytes(got);
    since_check += got;
    if (since_check >= ctx.block_bytes) {
      since_check = 0;
      if (!ctx.GoOn()) return kFileOperationCancelled;
    }
  }
}

}  // namespace

int CopyData(Context& ctx, int in_fd, const struct stat& in_stat, int out_fd, dev_t out_dev,
             std::uint64_t& copied) {
  copied = 0;
  const auto size = static_cast<std::uint64_t>(in_stat.st_size);
  if (size > 0 && !ctx.refused.CloneFailed(in_stat.st_dev, out_dev)) {
    if (ctx.os.CloneFile(out_fd, in_fd) == 0) {
      copied = size;
      ctx.AddBytes(size);
      return 0;
    }
    if (!Unsupported(errno)) return errno;
    ctx.refused.NoteCloneFailed(in_stat.st_dev, out_dev);
  }
  if (!ctx.refused.CopyRangeFailed(in_stat.st_dev, out_dev)) {
    for (;;) {
      const ssize_t n = ctx.os.CopyFileRange(in_fd, out_fd, ctx.block_bytes);
      if (n > 0) {
        copied += static_cast<std::uint64_t>(n);
        ctx.AddBytes(static_cast<std::uint64_t>(n));
        if (!ctx.GoOn()) return kFileOperationCancelled;
        // The size taken when the file was opened is what gets copied; asking again only to
        // hear "end of file" costs a call per file.
        if (copied == size) return 0;
        continue;
      }
      if (n == 0) break;
      if (errno == EINTR) continue;
      if (copied > 0 || !Unsupported(errno)) return errno;
      if (errno == ENOSYS) ctx.refused.copy_range_unsupported = true;
      if (errno == EXDEV || errno == EOPNOTSUPP || errno == EINVAL)
        ctx.refused.NoteCopyRangeFailed(in_stat.st_dev, out_dev);
      break;
    }
    // Files that report no size (as in /proc) give nothing to copy_file_range but may
    // still be read; anything copied so far stands.
    if (copied > 0) return 0;
  }
  return ReadWrite(ctx, in_fd, out_fd, copied);
}

}  // namespace quillon::platform::fileop
