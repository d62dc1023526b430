// How every command of the tool speaks to its user: one style of message on standard error,
// "quillon COMMAND: what failed: why", in lower case, and a checked end of standard output.
#pragma once

#include <string>
#include <string_view>

namespace quillon::cli {

// Writes "quillon COMMAND: MESSAGE" and a newline on standard error, after flushing standard
// output so that the two keep their order on a shared terminal.
void Report(std::string_view command, std::string_view message);
// The same for another program of the pack: "PROGRAM COMMAND: MESSAGE" ("PROGRAM: MESSAGE" for
// an empty command).
void ReportFor(std::string_view program, std::string_view command, std::string_view message);

// The system's text for `error_number`, as a message's "why": lower case, no period.
std::string Why(int error_number);

// A component's message as a message's "why": its first letter in lower case, unless the
// first word is an abbreviation ("I/O error" stays).
std::string Lowered(std::string_view text);

// Flushes standard output and returns `status`; when anything written there could not be
// written (a full disk, a closed pipe), reports it and returns 1.
int FinishOutput(std::string_view command, int status);

// The message for output that could not be written, with the reason `error_number`; none for
// a closed pipe (EPIPE, where SIGPIPE is ignored), whose reader has had all it wanted.
void ReportWriteError(std::string_view command, int error_number);

}  // namespace quillon::cli
