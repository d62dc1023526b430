#include "crc_file_reader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <new>
#include <vector>

#include "quillon/crc32.h"
#include "quillon/platform/file_input.h"
#include "quillon/platform/worker_threads.h"
#include "quillon/rtl/exceptions.h"

namespace quillon::crc32_detail {
namespace {

// Reads go straight into a buffer aligned to a cache line: read(2) from the page cache into
// a buffer just past a page boundary runs several times slower.
constexpr std::align_val_t kAlignment{64};

// The sequential path reads many 2048-byte blocks at once (running the register over
// consecutive stretches equals one run over all of them), so that large files do not cost
// a system call per block.
constexpr size_t kBlock = 2048;
constexpr size_t kFirstRead = 32 * kBlock;   // 64 KiB: enough for most files in one read
constexpr size_t kLargeRead = 512 * kBlock;  // 1 MiB once the file proves larger

// Positioned reads after the planned end (what a growing file gained) take this much at once.
constexpr size_t kTailRead = 256 << 10;

struct AlignedDelete {
  void operator()(unsigned char* p) const { ::operator delete[](p, kAlignment); }
};
using Buffer = std::unique_ptr<unsigned char[], AlignedDelete>;

Buffer NewBuffer(size_t size) {
  return Buffer(static_cast<unsigned char*>(::operator new[](size, kAlignment)));
}

uint32_t ReadToEnd(platform::IFileInput& input, int handle, uint32_t crc) {
  size_t capacity = kFirstRead;
  Buffer buffer = NewBuffer(capacity);
  for (;;) {
    const std::ptrdiff_t n = input.Read(handle, buffer.get(), capacity);
    if (n < 0) throw rtl::EInOutError::FromErrno(errno);
    if (n == 0) return crc;
    crc = Crc32Update(crc, buffer.get(), static_cast<size_t>(n));
    if (static_cast<size_t>(n) == capacity && capacity < kLargeRead) {
      capacity = kLargeRead;
      buffer = NewBuffer(capacity);
    }
  }
}

// Positioned reads from `offset` to the end of the file.
uint32_t ReadAtToEnd(platform::IFileInput& input, int handle, uint32_t crc, int64_t offset) {
  Buffer buffer = NewBuffer(kTailRead);
  for (;;) {
    const std::ptrdiff_t n = input.ReadAt(handle, buffer.get(), kTailRead, offset);
    if (n < 0) throw rtl::EInOutError::FromErrno(errno);
    if (n == 0) return crc;
    crc = Crc32Update(crc, buffer.get(), static_cast<size_t>(n));
    offset += n;
  }
}

struct ChunkResult {
  uint32_t crc = 0;          // the register from zero over the chunk
  int error = 0;             // errno of a failed read
  bool ended_early = false;  // the file ended before the chunk did
};

constexpr int kNotRun = -1;

// The chunks of the first `size` bytes, summed on up to `threads` threads. Once a chunk
// fails, the chunks after it are left (their `error` stays kNotRun) but every chunk before
// it runs, so the first failure in file order is known.
std::vector<ChunkResult> SumChunks(platform::IFileInput& input, int handle, uint64_t size, unsigned threads,
                                   const ChunkPlan& plan) {
  const uint64_t count = (size + plan.chunk - 1) / plan.chunk;
  std::vector<ChunkResult> chunks(count, ChunkResult{.error = kNotRun});
  std::vector<Buffer> buffers(threads);  // one per worker, made as it starts
  std::atomic<uint64_t> first_failed{count};
  platform::ForEachOnWorkers(count, threads, [&](uint64_t index, unsigned worker) {
    if (index > first_failed.load(std::memory_order_relaxed)) return;
    Buffer& buffer = buffers[worker];
    if (!buffer) buffer = NewBuffer(plan.piece);
    ChunkResult& chunk = chunks[index];
    chunk.error = 0;
    const uint64_t end = std::min(index * plan.chunk + plan.chunk, size);
    for (uint64_t at = index * plan.chunk; at < end;) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(plan.piece, end - at));
      const std::ptrdiff_t n = input.ReadAt(handle, buffer.get(), want, static_cast<int64_t>(at));
      if (n <= 0) {
        if (n < 0)
          chunk.error = errno != 0 ? errno : EIO;  // a failure never passes for success
        else
          chunk.ended_early = true;
        for (uint64_t seen = first_failed.load();
             index < seen && !first_failed.compare_exchange_weak(seen, index);) {
        }
        return;
      }
      chunk.crc = Crc32Update(chunk.crc, buffer.get(), static_cast<size_t>(n));
      at += static_cast<uint64_t>(n);
    }
  });
  return chunks;
}

}  // namespace

uint32_t CrcOfOpenFile(platform::IFileInput& input, int handle, uint32_t start, const ChunkPlan& plan,
                       unsigned max_threads) {
  const int64_t size = input.RegularFileSize(handle);
  const uint64_t wanted_threads = size > 0 ? static_cast<uint64_t>(size) / plan.bytes_per_thread : 0;
  const unsigned threads = static_cast<unsigned>(
      std::min<uint64_t>(wanted_threads, max_threads != 0 ? max_threads : platform::UsableProcessorCount()));
  if (threads < 2) return ReadToEnd(input, handle, start);

  const std::vector<ChunkResult> chunks =
      SumChunks(input, handle, static_cast<uint64_t>(size), threads, plan);
  uint32_t crc = start;
  uint64_t offset = 0;
  for (const ChunkResult& chunk : chunks) {
    // Every chunk before the first failed one ran, so none is left unread before it.
    if (chunk.error != 0) throw rtl::EInOutError::FromErrno(chunk.error == kNotRun ? EIO : chunk.error);
    // The file shrank under us: what it holds now is read the plain way (nothing has
    // moved the position that Read continues from).
    if (chunk.ended_early) return ReadToEnd(input, handle, start);
    const uint64_t length = std::min<uint64_t>(plan.chunk, static_cast<uint64_t>(size) - offset);
    crc = Crc32Combine(crc, chunk.crc, length);
    offset += length;
  }
  // What the file gained meanwhile, as a read to its end would have found it.
  return ReadAtToEnd(input, handle, crc, size);
}

}  // namespace quillon::crc32_detail
