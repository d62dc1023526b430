// Command lines as Windows splits them (CommandLineToArgvW and the C run-time's rules).
#pragma once

#include <string>
#include <vector>

namespace quillon::cli {

// One word, quoted so that it comes back as it is: in quotes when it holds a blank or a quote
// or is empty, with the backslashes before a quote (and before the closing one) doubled.
std::string QuoteCommandLineWord(const std::string& word);

// The words, each quoted so, joined by blanks.
std::string JoinCommandLine(const std::vector<std::string>& words);

}  // namespace quillon::cli
