// Moving one item: a rename where source and target share a file system, else a copy that
// removes each source only once its copy is complete.
#pragma once

#include <sys/stat.h>

#include "context.h"
#include "open_folder.h"

namespace quillon::platform::fileop {

// Moves `source` (its lstat in `source_stat`) to `target`, settling a collision there
// first; a folder moved onto a folder merges into it.
bool MoveItem(Context& ctx, const Spot& source, const struct stat& source_stat, const Spot& target);

}  // namespace quillon::platform::fileop
