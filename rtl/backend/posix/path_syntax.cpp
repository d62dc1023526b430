// POSIX paths: "/" alone separates folders; there are no drives.
#include "quillon/rtl/path_syntax.h"

namespace quillon::rtl {

char PathDelim() {
  return '/';
}

bool IsPathDelimiter(char c) {
  return c == '/';
}

std::string_view DefaultRootPath() {
  return "/";
}

size_t FilePathLength(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace quillon::rtl
