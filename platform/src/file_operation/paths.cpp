#include "paths.h"

#include <string>

#include "quillon/platform/wildcard.h"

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

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  return MatchesMask(name, pattern);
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
