/*
 * Provides the text primitives for registry paths and names: joining, ASCII case folding and a
 * UTF-8 check. Case handling goes through LowerChar, which leaves bytes outside A to Z alone, so
 * multi-byte characters survive and the locale has no effect.
 */
#include "registry_path.h"

#include <algorithm>

namespace quillon::platform::detail {

namespace {
char LowerChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

std::string JoinKeyPath(std::string_view base, std::string_view path) {
  std::string result(base);
  while (!path.empty()) {
    // Without a further separator, find gives npos and min turns it into the rest of the text.
    const size_t end = std::min(path.find('\\'), path.size());
    // An empty name comes from a leading, doubled or trailing separator: "a" joined with "\b\\c\"
    // gives "a\b\c".
    if (end > 0) {
      if (!result.empty()) result += '\\';
      result.append(path.substr(0, end));
    }
    // The last name has no separator after it, so the step is capped at what remains.
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  return result;
}

std::string LowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerChar(c);
  return result;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because this form of std::equal reads b for as long as a lasts.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return LowerChar(x) == LowerChar(y); });
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) continue;
    // The sequence's length from its lead byte, then continuation bytes only.
    const size_t length = c >= 0xc2 && c <= 0xdf   ? 2
                          : c >= 0xe0 && c <= 0xef ? 3
                          : c >= 0xf0 && c <= 0xf4 ? 4
                                                   : 0;
    // Rejects stray continuation bytes and impossible leads, and keeps the reads below inside the
    // text.
    if (length == 0 || i + length > text.size()) return false;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    // These leads allow a narrower second byte: E0 80 would be overlong, ED A0 a surrogate, and F4
    // 90 past U+10FFFF.
    if ((c == 0xe0 && second < 0xa0) || (c == 0xed && second > 0x9f) || (c == 0xf0 && second < 0x90) ||
        (c == 0xf4 && second > 0x8f))
      return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    i += length - 1;
  }
  return true;
}

}  // namespace quillon::platform::detail
