#include "copy_data.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include "whole_files.h"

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

constexpr std::uint64_t kToTheEnd = ~std::uint64_t{0};

// Reads and writes `length` bytes from the current offsets, or all that is left with
// kToTheEnd; a file that ends sooner has changed (EAGAIN).
int ReadWrite(Context& ctx, int in_fd, int out_fd, std::uint64_t length, std::uint64_t& copied) {
  char* buffer = CopyBuffer();
  std::size_t since_check = 0;
  for (std::uint64_t done = 0; done < length;) {
    const ssize_t n = ctx.os.Read(in_fd, buffer, std::min<std::uint64_t>(kBufferBytes, length - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return length == kToTheEnd ? 0 : EAGAIN;
    const auto got = static_cast<std::size_t>(n);
    if (const int e = WriteAll(ctx.os, out_fd, std::string_view(buffer, got)); e != 0) return e;
    done += got;
    copied += got;
    ctx.AddBytes(got);
    since_check += got;
    if (since_check >= ctx.block_bytes) {
      since_check = 0;
      if (!ctx.GoOn()) return kFileOperationCancelled;
    }
  }
  return 0;
}

// Copies `length` bytes from the current offsets of `in_fd` to those of `out_fd`:
// copy_file_range where it works, else reads and writes.
int CopySegment(Context& ctx, int in_fd, const struct stat& in_stat, int out_fd, dev_t out_dev,
                std::uint64_t length, std::uint64_t& copied) {
  std::uint64_t done = 0;
  while (done < length && !ctx.refused.CopyRangeFailed(in_stat.st_dev, out_dev)) {
    const ssize_t n =
        ctx.os.CopyFileRange(in_fd, out_fd, std::min<std::uint64_t>(ctx.block_bytes, length - done));
    if (n > 0) {
      done += static_cast<std::uint64_t>(n);
      ctx.AddBytes(static_cast<std::uint64_t>(n));
      if (!ctx.GoOn()) return kFileOperationCancelled;
      continue;
    }
    if (n == 0) return EAGAIN;  // shorter than it was: changed while it was copied
    if (errno == EINTR) continue;
    if (done > 0 || !Unsupported(errno)) return errno;
    if (errno == ENOSYS) ctx.refused.copy_range_unsupported = true;
    ctx.refused.NoteCopyRangeFailed(in_stat.st_dev, out_dev);
  }
  copied += done;
  return done < length ? ReadWrite(ctx, in_fd, out_fd, length - done, copied) : 0;
}

// Copies a file with holes as data segments (SEEK_DATA, SEEK_HOLE), so that its holes stay
// holes. -1 when the file system cannot tell where they are; the caller copies it whole.
int CopySparse(Context& ctx, int in_fd, const struct stat& in_stat, int out_fd, dev_t out_dev,
               std::uint64_t& copied) {
  const off_t size = in_stat.st_size;
  off_t offset = 0;
  while (offset < size) {
    const off_t data = ctx.os.Lseek(in_fd, offset, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // only a hole is left
      if (offset == 0 && (errno == EINVAL || errno == EOPNOTSUPP)) return -1;
      return errno;
    }
    if (data >= size) break;
    off_t hole = ctx.os.Lseek(in_fd, data, SEEK_HOLE);
    if (hole < 0) return errno;
    if (hole > size) hole = size;  // grown since: what was there when it was opened is copied
    if (ctx.os.Lseek(in_fd, data, SEEK_SET) < 0 || ctx.os.Lseek(out_fd, data, SEEK_SET) < 0) return errno;
    if (const int e = CopySegment(ctx, in_fd, in_stat, out_fd, out_dev,
                                  static_cast<std::uint64_t>(hole - data), copied);
        e != 0)
      return e;
    offset = hole;
  }
  if (ctx.os.Ftruncate(out_fd, size) != 0) return errno;
  // The holes count as copied, for the progress and for the check of a move.
  ctx.AddBytes(static_cast<std::uint64_t>(size) - copied);
  copied = static_cast<std::uint64_t>(size);
  return 0;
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
  // Fewer blocks than the size needs: the file has holes, which a copy keeps.
  if (static_cast<std::uint64_t>(in_stat.st_blocks) * 512 < size) {
    const int error = CopySparse(ctx, in_fd, in_stat, out_fd, out_dev, copied);
    if (error >= 0) return error;
    copied = 0;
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
  return ReadWrite(ctx, in_fd, out_fd, kToTheEnd, copied);
}

}  // namespace quillon::platform::fileop
