/*
 * Completes a path with its trailing delimiter or cuts it down to its folder part.
 */
#include "quillon/rtl/path_syntax.h"

namespace quillon::rtl {

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string result(path);
  // An empty path becomes the delimiter alone; testing for it first keeps back() off an empty
  // string.
  if (result.empty() || !IsPathDelimiter(result.back())) result += PathDelim();
  return result;
}

std::string ExtractFilePath(std::string_view path) {
  return std::string(path.substr(0, FilePathLength(path)));
}

}  // namespace quillon::rtl
