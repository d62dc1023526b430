/*
 * Runs a command line through popen, gathers its output up to the end and turns the wait status
 * into an exit code.
 */
#include "support/program_run.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace quillon::test {

ProgramRun RunShellCommand(const std::string& command) {
  ProgramRun run;
  const std::string joined = command + " 2>&1";
  FILE* pipe = ::popen(joined.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
  // Has to follow the read loop: pclose closes the pipe, which would cut off a command still
  // writing.
  const int status = ::pclose(pipe);
  // A status of `exit 3` gives 3; a shell ended by a signal has no exit code and gives -1.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace quillon::test
