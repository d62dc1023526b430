// A program run through the shell as a script runs it, for tests of the built programs.
#pragma once

#include <string>

namespace quillon::test {

struct ProgramRun {
  int exit_code = -1;  // -1 when it could not start or did not exit by itself
  std::string output;  // standard output and standard error
};

// Runs `command` (a shell command line, its words quoted by the caller) with standard error
// joined to standard output, and waits for it.
ProgramRun RunShellCommand(const std::string& command);

}  // namespace quillon::test
