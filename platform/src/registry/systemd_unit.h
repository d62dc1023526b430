// systemd service units: unit names, the quoting of ExecStart, and reading it back.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::platform::detail {

// The unit name for a value name, escaped as systemd-escape does (every byte but ASCII
// letters, digits, ":", "_" and a "." that is not first becomes "\xNN"), with ".service".
std::string ServiceUnitName(std::string_view value_name);

// Whether systemd starts a program at this path: it refuses paths that hold quotes,
// backslashes, control characters or bytes that are not UTF-8, whatever their quoting.
bool SystemdCanStart(std::string_view program);

// The ExecStart value that runs one program with no arguments: the path in double quotes
// with C escapes for '\', '"' and control characters, and every "%" as "%%".
std::string QuoteExecStart(std::string_view program);
// One argument after the program, quoted as QuoteExecStart quotes a program and with every
// "$" as "$$", so that systemd substitutes no variable in it.
std::string QuoteExecStartArgument(std::string_view argument);
// The program and arguments of an ExecStart value (prefix characters such as "-" or "@"
// dropped); nothing when it is empty or a quote is left open.
std::optional<std::vector<std::string>> ExecStartArguments(std::string_view exec_start);
// The program alone, on the same terms.
std::optional<std::string> ExecStartProgram(std::string_view exec_start);

// The first ExecStart of the [Service] section after the last empty one (which clears the
// list); nothing when there is none.
std::optional<std::string> ParseExecStart(std::string_view unit_text);

// A whole unit that starts one program (the first of `arguments`) with the rest, wanted by
// the given target.
std::string MakeServiceUnit(std::string_view description, std::span<const std::string> arguments,
                            std::string_view wanted_by);

}  // namespace quillon::platform::detail
