/*
 * Gathers appended text in one fixed block and hands it to standard output when the block is full
 * or a flush is asked for. The first write error sticks, and later output is discarded.
 */
#include "output_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "standard_streams.h"

namespace quillon::cli {

OutputBuffer::OutputBuffer() : data_(new char[kCapacity]) {}

OutputBuffer::~OutputBuffer() {
  Flush();
}

void OutputBuffer::Append(std::string_view text) {
  while (!text.empty()) {
    if (used_ == kCapacity) Drain();
    const size_t n = std::min(text.size(), kCapacity - used_);
    std::memcpy(data_.get() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void OutputBuffer::Drain() {
  size_t done = 0;
  while (error_ == 0 && done < used_) {
    const std::ptrdiff_t n = WriteStandardOutput(data_.get() + done, used_ - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno != EINTR)
      error_ = errno;
  }
  // Reset even after a failure, so Append finds room again and its loop ends.
  used_ = 0;
}

bool OutputBuffer::Flush() {
  Drain();
  return error_ == 0;
}

}  // namespace quillon::cli
