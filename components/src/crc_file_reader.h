// Running the CRC-32 register over the whole content of an open file: from start to end
// for pipes, terminals and small files; in chunks summed on several threads and joined
// exactly for a large regular file, which then takes less time than one read of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quillon/components_export.h"

namespace quillon::platform {
class IFileInput;
}

namespace quillon::crc32_detail {

// How a large regular file is cut up: threads take chunks of `chunk` bytes in file order,
// one at a time, and read each in pieces of `piece` bytes; a thread is added for each
// `bytes_per_thread` of the file, up to the processors, so a smaller file takes one thread
// and the plain sequential read.
struct ChunkPlan {
  uint64_t chunk;
  size_t piece;
  uint64_t bytes_per_thread;
};

// A power of two as chunk length keeps joining the chunks' registers down to two
// multiplications each; a piece stays in the core's cache while it is summed; measured on
// cached files, a second thread starts to pay from about 16 MiB on.
inline constexpr ChunkPlan kFileChunkPlan{
    .chunk = uint64_t{4} << 20, .piece = size_t{256} << 10, .bytes_per_thread = uint64_t{8} << 20};

// The register after running from `start` over every byte of the file that `handle`
// holds open at its start, as one sequential read to the end would give it (a file that
// grows meanwhile is followed to its new end; one that shrinks is read again from the
// start). Fails with rtl::EInOutError carrying errno when a read fails (the first failure
// in file order when several do); closing is the caller's. At most `max_threads` threads
// read it (0: as many as the plan and the processors allow).
QUILLON_COMPONENTS_EXPORT uint32_t CrcOfOpenFile(platform::IFileInput& input, int handle, uint32_t start,
                                                 const ChunkPlan& plan = kFileChunkPlan,
                                                 unsigned max_threads = 0);

}  // namespace quillon::crc32_detail
