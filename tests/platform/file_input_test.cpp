// The POSIX file input: read-only opens, reads to the end, and errno values for failures.
#include "quillon/platform/file_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "quillon/platform/file_system_calls.h"
#include "support/temp_tree.h"

namespace quillon::platform {
namespace {

using test::TempTree;

// The access mode of an open descriptor as the kernel records it (root included, whom
// permission bits would not stop).
int AccessMode(int fd) {
  // The kernel lists one "key: value" pair per line here, so reading word by word finds each key
  // followed by its value.
  std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
  std::string key;
  while (info >> key) {
    if (key == "flags:") {
      // The flags are printed in octal, hence base 8 below. O_ACCMODE then strips bits such as
      // O_CLOEXEC, so the result can be compared with O_RDONLY directly.
      std::string octal;
      info >> octal;
      return static_cast<int>(std::stol(octal, nullptr, 8)) & O_ACCMODE;
    }
  }
  // No access mode equals -1, so a descriptor without a readable flags line fails the caller's
  // comparison.
  return -1;
}

TEST(SystemFileInput, OpensForReadingOnlyAndReadsToTheEnd) {
  TempTree tree;
  const std::string path = tree.WriteFile("data", "hello", 0444);
  IFileInput& input = SystemFileInput();
  const int fd = input.Open(path);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(AccessMode(fd), O_RDONLY);
  EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  char buffer[16];
  // The first read takes three of the five bytes. The second offers room for 13 and gets the
  // remaining 2, so a short count is a normal result near the end.
  EXPECT_EQ(input.Read(fd, buffer, 3), 3);
  EXPECT_EQ(input.Read(fd, buffer + 3, sizeof buffer - 3), 2);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_EQ(input.Read(fd, buffer, sizeof buffer), 0);
  EXPECT_EQ(input.Close(fd), 0);
}

TEST(SystemFileInput, ReportsErrnoValues) {
  TempTree tree;
  IFileInput& input = SystemFileInput();
  // Turns a result into an errno value, with 0 for success. It is generic so that one helper
  // serves calls with different return types, and it reads errno before another call can change
  // it.
  const auto error_of = [](auto result) { return result == -1 ? errno : 0; };
  EXPECT_EQ(error_of(input.Open(tree.Path("missing"))), ENOENT);
  EXPECT_EQ(error_of(input.Open("")), ENOENT);
  EXPECT_EQ(error_of(input.Open(tree.WriteFile("plain") + "/below")), ENOTDIR);
  // A folder can be opened read-only, so the error appears only at the first read.
  const int fd = input.Open(tree.Root());
  ASSERT_GE(fd, 0);
  char buffer[16];
  EXPECT_EQ(error_of(input.Read(fd, buffer, sizeof buffer)), EISDIR);
  EXPECT_EQ(input.Close(fd), 0);
  // The descriptor number is closed already, and nothing was opened since that could have reused
  // it.
  EXPECT_EQ(error_of(input.Close(fd)), EBADF);
}

TEST(SystemFileInput, ReadsAtPositionsOnlyFromRegularFiles) {
  TempTree tree;
  IFileInput& input = SystemFileInput();
  const auto error_of = [](auto result) { return result == -1 ? errno : 0; };
  const int fd = input.Open(tree.WriteFile("data", "0123456789"));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(input.RegularFileSize(fd), 10);
  char buffer[16];
  // Offset 6 plus 4 bytes ends exactly at the file's size of 10. Offsets 10 and 99 below lie at
  // and beyond the end, and both give 0 rather than an error.
  EXPECT_EQ(input.ReadAt(fd, buffer, 4, 6), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(input.ReadAt(fd, buffer, sizeof buffer, 10), 0);
  EXPECT_EQ(input.ReadAt(fd, buffer, sizeof buffer, 99), 0);
  EXPECT_EQ(input.Read(fd, buffer, 3), 3);  // positioned reads leave the position alone
  EXPECT_EQ(std::string(buffer, 3), "012");
  EXPECT_EQ(input.Close(fd), 0);

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  EXPECT_EQ(error_of(input.RegularFileSize(pipe_fds[0])), ESPIPE);
  EXPECT_EQ(error_of(input.ReadAt(pipe_fds[0], buffer, sizeof buffer, 0)), ESPIPE);
  ::close(pipe_fds[1]);
  EXPECT_EQ(input.Close(pipe_fds[0]), 0);
  const int dir = input.Open(tree.Root());
  // An open folder gets the same answer as a pipe, while the closed descriptor two lines on gives
  // EBADF, so the two causes stay distinguishable.
  EXPECT_EQ(error_of(input.RegularFileSize(dir)), ESPIPE);
  EXPECT_EQ(input.Close(dir), 0);
  EXPECT_EQ(error_of(input.RegularFileSize(dir)), EBADF);
}

// Only regular files, and nothing that could make the open or a read wait, even when the file
// is swapped for a FIFO between the look and the open (done at the seam, right after the look).
TEST(SystemFileInput, OpenRegularNeverWaits) {
  TempTree tree;
  IFileInput& input = SystemFileInput();
  const std::string file = tree.WriteFile("data", "hello");
  const int fd = input.OpenRegular(file);
  ASSERT_GE(fd, 0);
  char buffer[16];
  EXPECT_EQ(input.Read(fd, buffer, sizeof buffer), 5);
  EXPECT_EQ(input.Close(fd), 0);
  // Nobody writes to the FIFO, so a plain blocking open for reading would hang the test here
  // instead of failing it.
  for (const std::string& other : {tree.Fifo("fifo"), tree.Root(), std::string("/dev/zero")})
    EXPECT_EQ(input.OpenRegular(other), IFileInput::kNotRegularFile) << other;
  EXPECT_EQ(input.OpenRegular(tree.Path("missing")), -1);
  EXPECT_EQ(errno, ENOENT);

  class SwapAfterLook : public FileSystemCalls {
   public:
    SwapAfterLook(std::string path, std::string fifo) : path_(std::move(path)), fifo_(std::move(fifo)) {}
    // The real look runs first, so the caller is told about a regular file. Only then does the
    // rename put the FIFO under that name. Looks at other paths pass through unchanged.
    int FstatAt(int dir_fd, const char* path, struct stat* result, int flags) override {
      const int status = FileSystemCalls::FstatAt(dir_fd, path, result, flags);
      if (path_ == path) ::rename(fifo_.c_str(), path);
      return status;
    }

   private:
    std::string path_, fifo_;
  };
  const std::string swapped = tree.WriteFile("swapped", "regular at first");
  SwapAfterLook swap(swapped, tree.Fifo("fifo2"));
  // Declared after the object it installs, so it is destroyed first and the calls never refer to a
  // dead object.
  const ScopedFileSystemCalls installed(swap);
  EXPECT_EQ(input.OpenRegular(swapped), IFileInput::kNotRegularFile);
  // Confirms that the swap took place, so the refusal above concerned a FIFO that the look had
  // reported as a regular file.
  EXPECT_TRUE(S_ISFIFO(tree.LStat("swapped").st_mode));
}

}  // namespace
}  // namespace quillon::platform
