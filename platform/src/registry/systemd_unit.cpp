/*
 * Translates between program command lines and systemd unit text, in both directions.
 * MakeServiceUnit writes a unit, quoting each word of ExecStart; ParseExecStart finds that setting
 * in a unit's text, and ExecStartArguments undoes the quoting. The writing and reading sides must
 * stay mirror images: an escape added to QuoteExecWord needs its counterpart in
 * ExecStartArguments, or a command would not read back as it was written.
 */
#include "systemd_unit.h"

#include "registry_path.h"

namespace quillon::platform::detail {

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Specifiers are expanded on the whole line before it is split into words; the only one a
// program path of ours holds is "%%".
std::string UnescapePercent(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // Skips the second sign of a pair, so "%%%%" gives "%%"; a single "%" is kept as it stands.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return out;
}

// A plain text for a setting such as Description: specifiers escaped, control characters
// replaced, and no "\" at the end, which would join the next line to this one.
std::string PlainSetting(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // A line break becomes "?" too, so the text cannot start another setting in the unit.
    out += (u < 0x20 || u == 0x7f) ? '?' : c;
    if (c == '%') out += '%';
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

}  // namespace

// Escapes byte by byte, so "My App" becomes "My\x20App.service". A backslash is itself escaped, as
// "\x5c", which keeps different value names from sharing a unit name.
std::string ServiceUnitName(std::string_view value_name) {
  std::string out;
  for (size_t i = 0; i < value_name.size(); ++i) {
    const auto c = static_cast<unsigned char>(value_name[i]);
    // A dot is escaped only in first place, where it would make the unit a hidden file.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == ':' || c == '_' || (c == '.' && i > 0);
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + ".service";
}

bool SystemdCanStart(std::string_view program) {
  if (program.empty() || !IsValidUtf8(program)) return false;
  for (const char ch : program) {
    const auto c = static_cast<unsigned char>(ch);
    // Quotes and backslashes are refused even though QuoteExecWord can escape them; "%" and "$"
    // pass.
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\') return false;
  }
  return true;
}

namespace {

// Always adds quotes, so blanks and an empty word survive splitting. The argument 5$ 10% becomes
// "5$$ 10%%".
std::string QuoteExecWord(std::string_view word, bool argument) {
  // "$" stays as it is in the program: systemd substitutes variables in the arguments, never
  // in the path of the program, so "$$" there would name another file.
  std::string out = "\"";
  for (const char c : word) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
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
      case '%':
        out += "%%";
        break;
      case '$':
        out += argument ? "$$" : "$";
        break;
      default:
        // Bytes from 0x80 up are copied unchanged, so UTF-8 text stays readable.
        if (u < 0x20 || u == 0x7f) {
          out += "\\x";
          out += kHex[u >> 4];
          out += kHex[u & 15];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace

std::string QuoteExecStart(std::string_view program) {
  return QuoteExecWord(program, false);
}

std::string QuoteExecStartArgument(std::string_view argument) {
  return QuoteExecWord(argument, true);
}

// Splits a line into words as systemd does, so "/opt/a b" x$$y gives /opt/a b and x$y. Gives
// nothing for an unclosed quote, a broken \x escape, or a missing or empty program.
std::optional<std::vector<std::string>> ExecStartArguments(std::string_view exec_start) {
  const std::string line = UnescapePercent(Trim(exec_start));
  // Leading characters from this set are systemd's prefixes to the command, not part of the
  // program's path.
  size_t i = 0;
  while (i < line.size() && std::string_view("@-:+!").find(line[i]) != std::string_view::npos) ++i;
  std::vector<std::string> arguments;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::string word;
    // Holds the quote character that is open, or 0. Quotes may begin inside a word, so a"b c"d is
    // the single word ab cd.
    char quote = 0;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      // Tested before the quote state, so escapes work inside and outside quotes, and an escaped
      // quote neither opens nor closes. A lone backslash at the end of the line is kept as a
      // character.
      if (c == '\\' && i + 1 < line.size()) {
        const char e = line[++i];
        switch (e) {
          case 'n':
            word += '\n';
            break;
          case 'r':
            word += '\r';
            break;
          case 't':
            word += '\t';
            break;
          case 's':
            word += ' ';
            break;
          case 'x': {
            // Both digits must lie within the line; lo is looked up only when hi is valid, which
            // also proves that its index is in range.
            const int hi = i + 2 < line.size() ? HexDigit(line[i + 1]) : -1;
            const int lo = hi >= 0 ? HexDigit(line[i + 2]) : -1;
            if (lo < 0) return std::nullopt;
            word += static_cast<char>(hi * 16 + lo);
            // Steps over the two digits; the loop's own increment passes the second.
            i += 2;
            break;
          }
          default:
            word += e;  // "\\", "\"", "\'" and the rest stand for the character itself
        }
      } else if (quote) {
        // Only the same kind of quote closes, so an apostrophe inside double quotes is plain text.
        if (c == quote) {
          quote = 0;
        } else {
          word += c;
        }
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (IsBlank(c)) {
        break;
      } else {
        word += c;
      }
    }
    if (quote) return std::nullopt;
    // The arguments, though not the program, have "$$" for a "$" of their own.
    if (!arguments.empty())
      for (size_t at = 0; (at = word.find("$$", at)) != std::string::npos; ++at) word.erase(at, 1);
    arguments.push_back(std::move(word));
  }
  // An empty argument is kept, but an empty program, as from "", makes the line unusable.
  if (arguments.empty() || arguments[0].empty()) return std::nullopt;
  return arguments;
}

std::optional<std::string> ExecStartProgram(std::string_view exec_start) {
  std::optional<std::vector<std::string>> arguments = ExecStartArguments(exec_start);
  if (!arguments) return std::nullopt;
  return std::move(arguments->front());
}

// Returns the raw ExecStart value, still quoted, for ExecStartArguments to split.
std::optional<std::string> ParseExecStart(std::string_view unit_text) {
  std::optional<std::string> exec;
  bool in_service = false;
  while (!unit_text.empty()) {
    const size_t end = unit_text.find('\n');
    const std::string_view line = Trim(unit_text.substr(0, end));
    // The last line may lack a line break, in which case all the remaining text is consumed.
    unit_text.remove_prefix(end == std::string_view::npos ? unit_text.size() : end + 1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      // Another section header switches this off again, so an ExecStart elsewhere is ignored.
      in_service = line == "[Service]";
      continue;
    }
    const size_t eq = line.find('=');
    if (!in_service || eq == std::string_view::npos || Trim(line.substr(0, eq)) != "ExecStart") continue;
    const std::string_view value = Trim(line.substr(eq + 1));
    // An empty assignment clears the list in systemd: /a, then nothing, then /b yields /b, whereas
    // /a followed directly by /b yields /a.
    if (value.empty()) {
      exec.reset();
    } else if (!exec) {
      exec = std::string(value);
    }
  }
  return exec;
}

// Expects the program first in arguments, as a plain unquoted path.
std::string MakeServiceUnit(std::string_view description, std::span<const std::string> arguments,
                            std::string_view wanted_by) {
  std::string out = "[Unit]\nDescription=";
  out += PlainSetting(description);
  out += "\n\n[Service]\nExecStart=";
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) out += ' ';
    // Only words after the program get "$" doubled, matching what ExecStartArguments undoes.
    out += i == 0 ? QuoteExecStart(arguments[i]) : QuoteExecStartArgument(arguments[i]);
  }
  out += "\n\n[Install]\nWantedBy=";
  out += wanted_by;
  out += '\n';
  return out;
}

}  // namespace quillon::platform::detail
