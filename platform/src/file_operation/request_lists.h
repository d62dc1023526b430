// The double-NUL path lists of a request.
#pragma once

#include <string>
#include <vector>

namespace quillon::platform::fileop {

// The paths of a list: each ends with a NUL, and an empty one ends the list. A null list
// has no paths.
std::vector<std::string> ParseList(const char* list);

}  // namespace quillon::platform::fileop
