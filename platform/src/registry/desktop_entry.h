// Desktop entry files as the freedesktop.org Desktop Entry Specification writes them:
// the escapes of string values and the quoting of Exec arguments.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::platform::detail {

// A string value escaped for a "key=value" line: "\" as "\\", line breaks and tabs as
// "\n", "\r", "\t", and a space at either end as "\s" (readers drop bare ones).
std::string EscapeDesktopString(std::string_view text);
// Undoes EscapeDesktopString; an unknown escape is kept as it stands.
std::string UnescapeDesktopString(std::string_view text);

// One argument of an Exec line (before EscapeDesktopString): quoted in whole when it holds a
// reserved character, with '"', '`', '$' and '\' escaped inside the quotes; every "%" as "%%".
std::string QuoteExecArgument(std::string_view argument);
// The arguments of an Exec value (after UnescapeDesktopString), the program first; nothing
// when the value is empty or a quote is left open. Field codes such as %U stay as they are.
std::optional<std::vector<std::string>> ExecArguments(std::string_view exec);
// The first argument (the program) of an Exec value, on the same terms.
std::optional<std::string> ExecProgram(std::string_view exec);

// Whether a desktop entry can start a program at this path: its string values are UTF-8
// without control characters but tab, line feed and carriage return, which have escapes.
bool DesktopCanStart(std::string_view program);

// What the auto-start machinery reads from the [Desktop Entry] group.
struct DesktopEntry {
  std::optional<std::string> Exec;  // unescaped
  bool Hidden = false;
  bool AutostartDisabled = false;  // X-GNOME-Autostart-enabled=false
};
DesktopEntry ParseDesktopEntry(std::string_view text);

// A whole entry that starts one program (the first of `arguments`) with the rest.
std::string MakeDesktopEntry(std::string_view name, std::span<const std::string> arguments);

}  // namespace quillon::platform::detail
