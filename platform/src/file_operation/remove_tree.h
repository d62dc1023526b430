// Removing an item for good: a file, a link, or a folder with its whole tree. Links are
// removed, never followed.
#pragma once

#include <string>

#include "context.h"

namespace quillon::platform::fileop {

// Removes `path` (a folder when `is_folder`) and reports each entry to the progress; a
// cancel stops between entries, leaving what is not yet removed.
bool RemoveTree(Context& ctx, const std::string& path, bool is_folder);

}  // namespace quillon::platform::fileop
