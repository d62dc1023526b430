// The tool's console on Windows, over pipes: the wait for an answer ends on input, at the end
// of input, and on a cancel requested from another thread, as the Ctrl-C handler requests it.
#include "console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>
#include <thread>

namespace quillon::cli {
namespace {

// Both ends of a pipe as C streams.
struct Pipe {
  Pipe() {
    int fds[2];
    if (_pipe(fds, 4096, _O_BINARY) == 0) {
      read = _fdopen(fds[0], "rb");
      write = _fdopen(fds[1], "wb");
    }
  }
  ~Pipe() {
    if (read != nullptr) std::fclose(read);
    if (write != nullptr) std::fclose(write);
  }
  void CloseWrite() {
    std::fclose(write);
    write = nullptr;
  }
  std::FILE* read = nullptr;
  std::FILE* write = nullptr;
};

TEST(ConsoleWin32, WaitingEndsOnInputOrAtItsEnd) {
  Pipe pipe;
  ASSERT_NE(pipe.read, nullptr);
  EXPECT_FALSE(IsTerminal(pipe.read));
  EXPECT_EQ(TerminalColumns(pipe.read), 0);
  std::fputs("y\n", pipe.write);
  std::fflush(pipe.write);
  EXPECT_TRUE(WaitForInput(pipe.read));
  EXPECT_EQ(std::fgetc(pipe.read), 'y');
  std::fgetc(pipe.read);
  pipe.CloseWrite();
  EXPECT_TRUE(WaitForInput(pipe.read));  // the end of input is there to be read
  EXPECT_EQ(std::fgetc(pipe.read), EOF);
}

TEST(ConsoleWin32, ACancelFromAnotherThreadEndsTheWait) {
  Pipe pipe;
  ASSERT_NE(pipe.read, nullptr);
  InterruptCancels interrupt_cancels;
  std::thread canceller([] { RequestCancel(); });
  EXPECT_FALSE(WaitForInput(pipe.read));  // nothing is ever written
  canceller.join();
  EXPECT_TRUE(CancelWasRequested());
  EXPECT_FALSE(WaitForInput(pipe.read));
  ResetCancel();
  EXPECT_FALSE(CancelWasRequested());
}

}  // namespace
}  // namespace quillon::cli
