/*
 * Builds a message as one string and writes it to standard error in a single call, so every
 * reporting path ends in ReportFor. Reasons from the system pass through Lowered first;
 * FinishOutput turns a failed standard output into such a message and a status of 1.
 */
#include "messages.h"

#include <cerrno>
#include <cstdio>

#include "name_escaping.h"
#include "quillon/rtl/exceptions.h"
#include "system_errors.h"

namespace quillon::cli {

void Report(std::string_view command, std::string_view message) {
  ReportFor("quillon", command, message);
}

void ReportFor(std::string_view program, std::string_view command, std::string_view message) {
  std::fflush(stdout);
  std::string line(program);
  if (!command.empty()) {
    line += ' ';
    line += command;
  }
  line += ": ";
  line += Printable(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  while (!lowered.empty() && lowered.back() == '.') lowered.pop_back();
  // A capital in second place marks an abbreviation, so "DNS failure" stays, while "Access
  // denied." becomes "access denied".
  const bool abbreviation = lowered.size() > 1 && lowered[1] >= 'A' && lowered[1] <= 'Z';
  const bool abbreviated_word = lowered.size() > 1 && lowered[1] == '/';
  if (!lowered.empty() && lowered[0] >= 'A' && lowered[0] <= 'Z' && !abbreviation && !abbreviated_word)
    lowered[0] = static_cast<char>(lowered[0] - 'A' + 'a');
  return lowered;
}

std::string Why(int error_number) {
  return Lowered(rtl::SysErrorMessage(error_number));
}

void ReportWriteError(std::string_view command, int error_number) {
  // A reader that has closed its end has all it wanted: nothing to tell anyone.
  if (ReaderHasGone(error_number)) return;
  Report(command, "cannot write the output: " + Why(error_number));
}

int FinishOutput(std::string_view command, int status) {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  // A failed write earlier leaves the error flag set with its errno long gone.
  const int error_number = errno != 0 ? errno : EIO;
  // Without this, a second FinishOutput, such as main's after a command has printed its help,
  // would find the old flag and report the same failure again.
  std::clearerr(stdout);
  ReportWriteError(command, error_number);
  return 1;
}

}  // namespace quillon::cli
