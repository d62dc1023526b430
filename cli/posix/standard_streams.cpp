// The standard streams over POSIX, written through the system-call seam so that a test can
// make a write fail.
#include "standard_streams.h"

#include <unistd.h>

#include <cerrno>

#include "quillon/crc.h"
#include "quillon/platform/file_system_calls.h"

namespace quillon::cli {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void PrepareStandardStreams() {}

std::ptrdiff_t WriteStandardOutput(const void* data, size_t size) {
  return platform::CurrentFileSystemCalls().Write(STDOUT_FILENO, data, size);
}

void ComputeStandardInput(TCRC& crc) {
  crc.SetFileName("/dev/stdin");
}

}  // namespace quillon::cli
