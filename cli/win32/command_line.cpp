/*
 * Quotes each word in a single pass that holds back a run of backslashes until the character after
 * it decides how many to write.
 */
#include "win32/command_line.h"

namespace quillon::cli {

std::string QuoteCommandLineWord(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote gives 2 * 1 + 1 = 3, the last escaping the quote; before
    // another character it stays one.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

std::string JoinCommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + QuoteCommandLineWord(word);
  return line;
}

}  // namespace quillon::cli
