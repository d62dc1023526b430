#include "paths.h"

#include <cwctype>
#include <string>

namespace quillon::platform::fileop {

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string result(dir);
  if (result.empty() || result.back() != '/') result += '/';
  result += name;
  return result;
}

std::string StripTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

std::string BaseName(std::string_view path) {
  const std::string stripped = StripTrailingSlashes(path);
  if (stripped == "/") return stripped;
  const auto slash = stripped.rfind('/');
  return slash == std::string::npos ? stripped : stripped.substr(slash + 1);
}

std::string DirName(std::string_view path) {
  const std::string stripped = StripTrailingSlashes(path);
  const auto slash = stripped.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return StripTrailingSlashes(stripped.substr(0, slash));
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

namespace {

// Decodes one code point at `pos` and advances; a byte that starts no valid sequence
// stands for itself.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  int extra = 0;
  char32_t value = lead;
  if (lead >= 0xF0 && lead < 0xF8) {
    extra = 3;
    value = lead & 0x07u;
  } else if (lead >= 0xE0) {
    extra = lead < 0xF0 ? 2 : 0;
    value = lead & 0x0Fu;
  } else if (lead >= 0xC0) {
    extra = 1;
    value = lead & 0x1Fu;
  }
  if (extra == 0 || pos + static_cast<std::size_t>(extra) >= text.size()) {
    ++pos;
    return lead;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
    if ((next & 0xC0u) != 0x80u) {
      ++pos;
      return lead;
    }
    value = (value << 6) | (next & 0x3Fu);
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return value;
}

char32_t Fold(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
  return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
}

bool Match(std::string_view pattern, std::size_t p, std::string_view name, std::size_t n) {
  // Iterative match with one backtrack point for the last "*": linear for typical masks.
  std::size_t star_p = std::string_view::npos;
  std::size_t star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star_p = ++p;
      star_n = n;
      continue;
    }
    if (p < pattern.size()) {
      std::size_t p_next = p;
      std::size_t n_next = n;
      const char32_t pc = NextCodePoint(pattern, p_next);
      const char32_t nc = NextCodePoint(name, n_next);
      if (pc == U'?' || Fold(pc) == Fold(nc)) {
        p = p_next;
        n = n_next;
        continue;
      }
    }
    if (star_p == std::string_view::npos) return false;
    p = star_p;
    NextCodePoint(name, star_n);
    n = star_n;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  return Match(pattern, 0, name, 0);
}

std::string NumberedName(std::string_view name, unsigned n, bool is_folder) {
  std::string_view stem = name;
  std::string_view ext;
  if (!is_folder) {
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
      stem = name.substr(0, dot);
      ext = name.substr(dot);
    }
  }
  std::string result(stem);
  result += " (";
  result += std::to_string(n);
  result += ')';
  result += ext;
  return result;
}

}  // namespace quillon::platform::fileop
