// Standard output gathered in a buffer and written with few system calls, for commands that
// print many lines; the command decides when to flush.
#pragma once

#include <memory>
#include <string_view>

namespace quillon::cli {

class OutputBuffer {
 public:
  OutputBuffer();
  // Writes what is left; a failure then goes unreported (call Flush to see it).
  ~OutputBuffer();
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void Append(std::string_view text);
  void Append(char c) {
    if (used_ == kCapacity) Drain();
    data_[used_++] = c;
  }
  // Writes everything buffered. False once any write has failed (errno tells why); the
  // output after a failure is dropped.
  bool Flush();
  int Error() const { return error_; }
  // Bytes appended and not yet written.
  size_t Pending() const { return used_; }

 private:
  static constexpr size_t kCapacity = 256 * 1024;
  void Drain();

  std::unique_ptr<char[]> data_;
  size_t used_ = 0;
  int error_ = 0;
};

}  // namespace quillon::cli
