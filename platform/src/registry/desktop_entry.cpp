/*
 * Turns a program and its arguments into the text of a desktop entry and reads such text back. Two
 * layers of escaping are stacked: writing quotes each argument for Exec first and then escapes the
 * joined line as a string value, so reading has to undo the string escapes before it splits the
 * arguments. ParseDesktopEntry undoes only the outer layer and hands Exec on still quoted, for
 * ExecArguments to split. The functions share no state and report unusable Exec text by an empty
 * optional, not an exception.
 */
#include "desktop_entry.h"

#include "registry_path.h"

namespace quillon::platform::detail {

namespace {

// Includes line breaks, unlike Trim, because unescaping can put real ones into an Exec value.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Drops a trailing '\r' so that files with CRLF line ends parse the same; '\n' is already gone
// when lines arrive here.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string EscapeDesktopString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case ' ':
        // Only the outermost spaces need the escape: "  a" becomes "\s a", and trimming then stops
        // at the backslash, which protects the second space.
        out += (i == 0 || i + 1 == text.size()) ? "\\s" : " ";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string UnescapeDesktopString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to combine with and is kept.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (const char next = text[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
        out += '\\';
        break;
      default:  // an escape of the Exec quoting, or a stray one: left for the next reader
        out += '\\';
        out += next;
    }
  }
  return out;
}

std::string QuoteExecArgument(std::string_view argument) {
  constexpr std::string_view kReserved = " \t\n\r\"'\\><~|&;$*?#()`";
  // An empty argument must be quoted, or it would vanish between the separating blanks.
  const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  std::string out;
  if (quote) out += '"';
  for (const char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
    // Doubled whether quoted or not, as '%' alone does not call for quotes: 50% becomes 50%%.
    if (c == '%') out += '%';
  }
  if (quote) out += '"';
  return out;
}

std::optional<std::vector<std::string>> ExecArguments(std::string_view exec) {
  std::vector<std::string> arguments;
  size_t i = 0;
  while (true) {
    while (i < exec.size() && IsBlank(exec[i])) ++i;
    if (i == exec.size()) break;
    std::string word;
    bool quoted = false;
    // Quotes may open and close within a word, so a"b c"d is the single argument "ab cd".
    for (; i < exec.size(); ++i) {
      const char c = exec[i];
      if (quoted) {
        if (c == '"') {
          quoted = false;
        } else if (c == '\\' && i + 1 < exec.size() &&
                   std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
          word += exec[++i];
        } else {
          word += c;
        }
      } else if (c == '"') {
        quoted = true;
      } else if (IsBlank(c)) {
        break;
      } else {
        word += c;
      }
    }
    // Reached with the quote still open only when the text ran out.
    if (quoted) return std::nullopt;
    std::string argument;
    // Works on the assembled word, after quotes are resolved; skipping the second '%' of a pair
    // makes "%%%%" come out as "%%".
    for (size_t k = 0; k < word.size(); ++k) {
      argument += word[k];
      if (word[k] == '%' && k + 1 < word.size() && word[k + 1] == '%') ++k;
    }
    arguments.push_back(std::move(argument));
  }
  if (arguments.empty() || arguments[0].empty()) return std::nullopt;
  return arguments;
}

std::optional<std::string> ExecProgram(std::string_view exec) {
  std::optional<std::vector<std::string>> arguments = ExecArguments(exec);
  if (!arguments) return std::nullopt;
  // The front exists, since ExecArguments returns no empty list.
  return std::move(arguments->front());
}

bool DesktopCanStart(std::string_view program) {
  if (program.empty() || !IsValidUtf8(program)) return false;
  for (const char ch : program) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test below as
    // control characters.
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) return false;
  }
  return true;
}

DesktopEntry ParseDesktopEntry(std::string_view text) {
  DesktopEntry entry;
  bool in_group = false;
  bool seen_group = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // Consumes the line before any `continue` below, so the loop always advances; a last line
    // without '\n' takes the rest.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Only the first group named so counts; a later copy is not part of the entry.
      in_group = !seen_group && line == "[Desktop Entry]";
      seen_group = seen_group || in_group;
      continue;
    }
    // Splits at the first '=', so a value may itself contain more of them.
    const size_t eq = line.find('=');
    if (!in_group || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    // Trimmed before unescaping, so spaces written as "\s" survive. When a key is repeated, the
    // last one wins.
    const std::string_view value = Trim(line.substr(eq + 1));
    if (key == "Exec") {
      entry.Exec = UnescapeDesktopString(value);
    } else if (key == "Hidden") {
      entry.Hidden = value == "true" || value == "1";  // GLib reads "1" and "0" as Booleans too
    } else if (key == "X-GNOME-Autostart-enabled") {
      entry.AutostartDisabled = value == "false" || value == "0";
    }
  }
  return entry;
}

std::string MakeDesktopEntry(std::string_view name, std::span<const std::string> arguments) {
  std::string exec;
  for (const std::string& argument : arguments) {
    // Emptiness marks the first argument reliably, because even an empty argument is quoted to two
    // characters.
    if (!exec.empty()) exec += ' ';
    exec += QuoteExecArgument(argument);
  }
  std::string out = "[Desktop Entry]\nType=Application\nName=";
  out += EscapeDesktopString(name);
  out += "\nExec=";
  // Escaping comes after quoting: the argument $x is quoted as "\$x" and stored as "\\$x", which
  // the reading side undoes in reverse.
  out += EscapeDesktopString(exec);
  out += '\n';
  return out;
}

}  // namespace quillon::platform::detail
