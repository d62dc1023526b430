#include "quillon/platform/run_command_line.h"

namespace quillon::platform {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// One argument as the C run-time library reads it back: in quotes when it is empty or holds
// a blank or a quote; a run of backslashes doubled where a quote follows it.
void AppendQuoted(std::string& out, std::string_view argument, bool always) {
  const bool quote = always || argument.empty() || argument.find_first_of(" \t\"") != std::string_view::npos;
  if (!quote) {
    out += argument;
    return;
  }
  out += '"';
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');  // before the closing quote
  out += '"';
}

}  // namespace

std::vector<std::string> SplitRunCommandLine(std::string_view data) {
  if (data.empty()) return {};
  if (data.front() != '"') return {std::string(data)};
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (true) {
    while (i < data.size() && IsBlank(data[i])) ++i;
    if (i == data.size()) break;
    std::string word;
    bool quoted = false;
    for (; i < data.size() && (quoted || !IsBlank(data[i])); ++i) {
      std::size_t backslashes = 0;
      while (i < data.size() && data[i] == '\\') ++backslashes, ++i;
      if (i < data.size() && data[i] == '"') {
        // 2n backslashes and a quote: n backslashes and the quote opens or closes;
        // 2n + 1: n backslashes and a literal quote.
        word.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1)
          word += '"';
        else
          quoted = !quoted;
      } else {
        word.append(backslashes, '\\');
        if (i == data.size() || (!quoted && IsBlank(data[i]))) break;
        word += data[i];
      }
    }
    arguments.push_back(std::move(word));
  }
  return arguments;
}

std::string JoinRunCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};
  if (arguments.size() == 1 && !arguments[0].empty() && arguments[0].front() != '"') return arguments[0];
  std::string out;
  for (const std::string& argument : arguments) {
    if (!out.empty()) out += ' ';
    AppendQuoted(out, argument, out.empty());
  }
  return out;
}

}  // namespace quillon::platform
