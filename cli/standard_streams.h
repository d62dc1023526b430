// The tool's command line and standard streams as the system gives them: on Windows the
// command line in UTF-16 and the streams without text-mode translation, so that names and
// bytes pass through unchanged on both systems.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillon {
class TCRC;
}

namespace quillon::cli {

inline constexpr int kStandardOutput = 1;

// The program's arguments in UTF-8, the program's own name first.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Puts the standard streams in the state the commands expect (on Windows: bytes written as
// given, a console shown UTF-8). Called once, first thing.
void PrepareStandardStreams();

// Writes up to `size` bytes to standard output; the number written, or -1 with the reason in
// errno (on Windows the system's error code). An interrupted write is not retried.
std::ptrdiff_t WriteStandardOutput(const void* data, size_t size);

// Makes `crc` compute over what standard input holds.
void ComputeStandardInput(TCRC& crc);

}  // namespace quillon::cli
