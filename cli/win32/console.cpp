// The console on Windows: Ctrl-C through SetConsoleCtrlHandler, whose handler runs on a
// thread of its own, and a wait for input on the console, a pipe or a file.
#include "console.h"

#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace quillon::cli {

namespace {

std::atomic<bool> cancel_requested{false};

// Set with the flag, so that a wait can end on it; made at first use, never closed.
HANDLE CancelEvent() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

HANDLE HandleOf(std::FILE* stream) {
  const int fd = _fileno(stream);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // The second one goes on to the system's handler, which ends the program.
  if (CancelWasRequested()) return FALSE;
  RequestCancel();
  return TRUE;
}

// Whether the console's input holds a typed character; events that are none (a key let go,
// the mouse, a change of focus) are taken out of the way, so that a wait for input does not
// end on them and leave the read that follows blocked.
bool TypedCharacterWaits(HANDLE console) {
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!PeekConsoleInputW(console, &record, 1, &count) || count == 0) return false;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        record.Event.KeyEvent.uChar.UnicodeChar != 0)
      return true;
    ReadConsoleInputW(console, &record, 1, &count);
  }
}

}  // namespace

bool IsTerminal(std::FILE* stream) {
  DWORD mode = 0;
  return GetConsoleMode(HandleOf(stream), &mode) != 0;
}

int TerminalColumns(std::FILE* stream) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(HandleOf(stream), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

void EnableTerminalControls(std::FILE* out) {
  const HANDLE console = HandleOf(out);
  DWORD mode = 0;
  if (GetConsoleMode(console, &mode)) SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void RequestCancel() {
  cancel_requested = true;
  SetEvent(CancelEvent());
}

void ResetCancel() {
  cancel_requested = false;
  ResetEvent(CancelEvent());
}

bool CancelWasRequested() {
  return cancel_requested;
}

InterruptCancels::InterruptCancels() {
  CancelEvent();
  SetConsoleCtrlHandler(OnControl, TRUE);
}

InterruptCancels::~InterruptCancels() {
  SetConsoleCtrlHandler(OnControl, FALSE);
}

bool WaitForInput(std::FILE* in) {
  const HANDLE input = HandleOf(in);
  if (input == INVALID_HANDLE_VALUE) return !cancel_requested;
  DWORD mode = 0;
  const bool console = GetConsoleMode(input, &mode) != 0;
  const DWORD type = GetFileType(input);
  while (!cancel_requested) {
    if (console) {
      if (TypedCharacterWaits(input)) break;
      const HANDLE handles[] = {CancelEvent(), input};
      WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    } else if (type == FILE_TYPE_PIPE) {
      // An anonymous pipe cannot be waited on: look, then wait for a cancel a moment.
      DWORD available = 0;
      if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) || available > 0)
        break;  // data or its end
      WaitForSingleObject(CancelEvent(), 20);
    } else {
      break;  // a file, or a device that is always ready
    }
  }
  return !cancel_requested;
}

bool ReadWasInterrupted(std::FILE* in) {
  if (cancel_requested) return true;
  if (!IsTerminal(in)) return false;
  constexpr DWORD kHandlerStartMs = 250;  // the system starts the handler's thread at once
  return WaitForSingleObject(CancelEvent(), kHandlerStartMs) == WAIT_OBJECT_0;
}

bool WaitUntilReadable(int) {
  errno = ENOSYS;
  return false;
}

void IgnoreBrokenPipe() {}  // a write to a closed pipe fails with EPIPE here already

void EndAsInterrupted() {
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace quillon::cli
