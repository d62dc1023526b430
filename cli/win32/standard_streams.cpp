// The standard streams over Win32: the UTF-16 command line, binary streams, a UTF-8 console,
// and standard input read through its handle (no path names a pipe there).
#include "standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "quillon/crc.h"
#include "quillon/platform/file_input.h"
#include "quillon/rtl/wide_text.h"

namespace quillon::cli {
namespace {

UINT console_output_code_page = 0;

void RestoreConsoleCodePage() {
  if (console_output_code_page != 0) SetConsoleOutputCP(console_output_code_page);
}

// Standard input as a file input: whatever path it is asked to open, it reads the handle.
class StandardInput final : public platform::IFileInput {
 public:
  int Open(const std::string&) override { return 0; }
  int OpenRegular(const std::string&) override { return 0; }
  std::ptrdiff_t Read(int, void* buffer, size_t size) override {
    DWORD got = 0;
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, wanted, &got, nullptr) != 0) return got;
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer has finished
    errno = static_cast<int>(error);
    return -1;
  }
  int Close(int) override { return 0; }
};

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(rtl::Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

void PrepareStandardStreams() {
  // Line ends are written as the commands write them, "\n", on both systems.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  // Names are written in UTF-8; a console shows them so while the tool runs.
  const UINT code_page = GetConsoleOutputCP();
  if (code_page != 0 && code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8) != 0) {
    console_output_code_page = code_page;
    std::atexit(RestoreConsoleCodePage);
  }
}

std::ptrdiff_t WriteStandardOutput(const void* data, size_t size) {
  // What printf buffered goes first, so that the two never interleave out of order.
  std::fflush(stdout);
  DWORD written = 0;
  const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), data, wanted, &written, nullptr) != 0) return written;
  errno = static_cast<int>(GetLastError());
  return -1;
}

void ComputeStandardInput(TCRC& crc) {
  static StandardInput input;
  struct Restore {
    TCRC& crc;
    ~Restore() { crc.SetFileInput(nullptr); }
  } restore{crc};
  crc.SetFileInput(&input);
  crc.SetFileName("-");
}

}  // namespace quillon::cli
