// The console the tool talks to, one source per system (cli/<system>/console.cpp): whether a
// stream is a terminal and how wide, Ctrl-C, and the wait for an answer that Ctrl-C ends.
#pragma once

#include <cstdio>

namespace quillon::cli {

// Whether the stream is a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);
// The terminal's width in columns; 0 when the stream is none or the width is not known.
int TerminalColumns(std::FILE* stream);

// Makes a terminal `out` take the control sequences the progress bar draws with ("\r\033[K");
// a Windows console takes them only when asked to. Nothing for a stream that is no terminal.
void EnableTerminalControls(std::FILE* out);

// From now on every operation is asked to stop. Safe in a signal handler and from any thread.
void RequestCancel();
// Forgets an earlier RequestCancel.
void ResetCancel();
// Whether RequestCancel was called since the last ResetCancel.
bool CancelWasRequested();

// While one exists, Ctrl-C (and Ctrl-Break on Windows) only requests a cancel, which the
// operation honours at its next check and which ends a wait for input at once; a second
// Ctrl-C ends the program as the system ends it.
class InterruptCancels {
 public:
  InterruptCancels();
  ~InterruptCancels();
  InterruptCancels(const InterruptCancels&) = delete;
  InterruptCancels& operator=(const InterruptCancels&) = delete;
};

// Waits until `in` has something to read (or is at its end); false when a cancel was
// requested before the wait or comes during it. A stream without a descriptor (a string) is
// always ready. On a POSIX system `in` must be unbuffered (setvbuf before its first use), so
// that waiting on its descriptor sees every answer.
bool WaitForInput(std::FILE* in);

// Whether a read of `in` that gave nothing was ended by Ctrl-C rather than by the end of
// input. On a Windows console the read returns before the Ctrl-C handler has run on its own
// thread, so this waits a moment for it there.
bool ReadWasInterrupted(std::FILE* in);

// Waits until the descriptor (a platform service's change descriptor) polls readable; false
// with the reason in errno when the wait fails (EINTR: a signal came; ENOSYS: the system has
// no such descriptors).
bool WaitUntilReadable(int fd);

// A write to a closed pipe fails with EPIPE rather than ending the program, so that a
// command can end as it chooses.
void IgnoreBrokenPipe();

// Ends the program as Ctrl-C ends one, so that the shell sees it (status 130 in a POSIX shell,
// STATUS_CONTROL_C_EXIT on Windows) and a loop around the command stops.
[[noreturn]] void EndAsInterrupted();

}  // namespace quillon::cli
