// Windows paths: "\" separates folders and the system takes "/" as well; a drive letter ends
// in ":".
#include "quillon/rtl/path_syntax.h"

namespace quillon::rtl {

char PathDelim() {
  return '\\';
}

bool IsPathDelimiter(char c) {
  return c == '\\' || c == '/';
}

std::string_view DefaultRootPath() {
  return "C:\\";
}

size_t FilePathLength(std::string_view path) {
  const size_t last = path.find_last_of("\\/:");
  return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace quillon::rtl
