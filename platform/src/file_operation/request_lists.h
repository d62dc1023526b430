// The double-NUL path lists of a request.
#pragma once

#include <string>
#include <vector>

#include "quillon/platform_export.h"

namespace quillon::platform::fileop {

// The paths of a list: each ends with a NUL, and an empty one ends the list. A null list
// has no paths.
QUILLON_PLATFORM_EXPORT std::vector<std::string> ParseList(const char* list);

}  // namespace quillon::platform::fileop
