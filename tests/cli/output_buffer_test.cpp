// Buffered output of the tool, with the writes made to fail through the system-call seam.
#include "output_buffer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "quillon/platform/file_system_calls.h"

namespace quillon::test {
namespace {

// Takes three bytes, is interrupted once, then finds the disk full.
class FillingDisk : public platform::FileSystemCalls {
 public:
  ssize_t Write(int /*fd*/, const void* buffer, size_t count) override {
    ++calls;
    if (calls == 1) {
      const size_t n = count < 3 ? count : 3;
      written.append(static_cast<const char*>(buffer), n);
      return static_cast<ssize_t>(n);
    }
    errno = calls == 2 ? EINTR : ENOSPC;
    return -1;
  }
  std::string written;
  int calls = 0;
};

TEST(OutputBuffer, AShortWriteGoesOnAnInterruptIsRetriedAndAFullDiskIsReportedOnce) {
  FillingDisk disk;
  const platform::ScopedFileSystemCalls installed(disk);
  cli::OutputBuffer out;
  out.Append("hello\n");
  EXPECT_FALSE(out.Flush());
  EXPECT_EQ(out.Error(), ENOSPC);
  EXPECT_EQ(disk.written, "hel");
  EXPECT_EQ(disk.calls, 3);
  // After the failure the output is dropped without trying the disk again.
  out.Append("more");
  EXPECT_FALSE(out.Flush());
  EXPECT_EQ(out.Pending(), 0u);
  EXPECT_EQ(disk.calls, 3);
}

}  // namespace
}  // namespace quillon::test
