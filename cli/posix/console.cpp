// The console on a POSIX system: the terminal through the system-call seam, Ctrl-C as SIGINT.
#include "console.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "quillon/platform/file_system_calls.h"

namespace quillon::cli {

namespace {

volatile std::sig_atomic_t cancel_requested = 0;
struct sigaction previous_interrupt {};

extern "C" void OnInterrupt(int) {
  cancel_requested = 1;
}

}  // namespace

bool IsTerminal(std::FILE* stream) {
  const int fd = ::fileno(stream);
  return fd >= 0 && platform::CurrentFileSystemCalls().IsATty(fd) == 1;
}

int TerminalColumns(std::FILE* stream) {
  struct winsize size {};
  const int fd = ::fileno(stream);
  if (fd < 0 || platform::CurrentFileSystemCalls().TerminalWindowSize(fd, &size) != 0) return 0;
  return size.ws_col;
}

void EnableTerminalControls(std::FILE*) {}  // terminals take them as they are

void RequestCancel() {
  cancel_requested = 1;
}
void ResetCancel() {
  cancel_requested = 0;
}
bool CancelWasRequested() {
  return cancel_requested != 0;
}

InterruptCancels::InterruptCancels() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESETHAND;  // the second Ctrl-C finds the default action: the end
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_interrupt);
}

InterruptCancels::~InterruptCancels() {
  sigaction(SIGINT, &previous_interrupt, nullptr);
}

// SIGINT stays blocked from the check of the flag until the wait begins, so a Ctrl-C just
// before the wait cannot be missed.
bool WaitForInput(std::FILE* in) {
  const int fd = ::fileno(in);
  if (fd < 0) return cancel_requested == 0;
  platform::FileSystemCalls& calls = platform::CurrentFileSystemCalls();
  sigset_t interrupt, old;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  calls.SigProcMask(SIG_BLOCK, &interrupt, &old);
  pollfd ready{fd, POLLIN, 0};
  while (cancel_requested == 0 && calls.Ppoll(&ready, 1, nullptr, &old) < 0 && errno == EINTR) {
  }
  calls.SigProcMask(SIG_SETMASK, &old, nullptr);
  return cancel_requested == 0;
}

bool ReadWasInterrupted(std::FILE*) {
  return cancel_requested != 0;  // the handler ran before the read came back
}

bool WaitUntilReadable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return platform::CurrentFileSystemCalls().Poll(&ready, 1, -1) >= 0;
}

void IgnoreBrokenPipe() {
  ::signal(SIGPIPE, SIG_IGN);
}

void EndAsInterrupted() {
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
  _exit(130);  // SIGINT was blocked or ignored by whoever started the tool
}

}  // namespace quillon::cli
