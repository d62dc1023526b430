// Moving the bytes of one open file into another, the fastest way the file systems allow.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "context.h"

namespace quillon::platform::fileop {

// Copies all of `in_fd` (at offset 0, described by `in_stat`) into the empty `out_fd`
// (on device `out_dev`): a reflink clone where the file systems share blocks, else
// copy_file_range in blocks, else aligned reads and writes of large blocks. Reports the
// bytes to the progress and asks for a cancel between blocks. Sets `copied` to the bytes
// written. Returns 0, the errno of the failing call, or kFileOperationCancelled.
int CopyData(Context& ctx, int in_fd, const struct stat& in_stat, int out_fd, dev_t out_dev,
             std::uint64_t& copied);

}  // namespace quillon::platform::fileop
