// Moving one item: a rename where source and target share a file system, else a copy that
// removes each source only once its copy is complete.
#pragma once

#include <sys/stat.h>

#include <string>

#include "context.h"

namespace quillon::platform::fileop {

// Moves `source` (its lstat in `source_stat`) to `target`, settling a collision there
// first; a folder moved onto a folder merges into it.
bool MoveItem(Context& ctx, const std::string& source, const struct stat& source_stat,
              const std::string& target);

// Counts the items (files, links, folders) and bytes of the tree at `path`; best effort.
void CountTree(Context& ctx, const std::string& path, const struct stat& path_stat, std::uint64_t& items,
               std::uint64_t& bytes);

}  // namespace quillon::platform::fileop
