// Who may change a program and the folders it lies in, in the pack's own terms: this header
// names none of the system's types or constants.
#pragma once

#include <optional>
#include <string>

namespace quillon::platform::win32 {

// The program a command line starts: its first word, as Windows splits a command line.
std::wstring ProgramOfCommandLine(const std::wstring& command_line);

// Why someone other than the system and the administrators could change `path` (a full
// path): it is missing or not a file, or it or a folder it lies in is owned by another
// account or lets another account write, replace or delete what it holds. Nothing when only
// the system, the administrators and TrustedInstaller can.
std::optional<std::string> WhyOthersMayChange(const std::wstring& path);

}  // namespace quillon::platform::win32
