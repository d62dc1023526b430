/*
 * Steps through the list by each path's length plus one, so "a\0bc\0\0" gives "a" and "bc".
 */
#include "request_lists.h"

#include <cstring>

namespace quillon::platform::fileop {

std::vector<std::string> ParseList(const char* list) {
  std::vector<std::string> paths;
  if (list == nullptr) return paths;
  while (*list != '\0') {
    const std::size_t length = std::strlen(list);
    paths.emplace_back(list, length);
    list += length + 1;
  }
  return paths;
}

}  // namespace quillon::platform::fileop
