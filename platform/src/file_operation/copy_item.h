// Copying one item (a file, a folder with its whole tree, a symbolic link, a FIFO) to one
// target, and the copy half of a move across file systems. Every step is relative to the
// descriptors of the folders involved, and a tree is walked without recursion.
#pragma once

#include <sys/stat.h>

#include "collision.h"
#include "context.h"
#include "open_folder.h"

namespace quillon::platform::fileop {

// Copies `source` (its lstat in `source_stat`) to `target`, settling a collision there
// first. With `move`, every source file is removed once its copy is complete, flushed to
// disk and checked, and every source folder once it is empty.
bool CopyItem(Context& ctx, const Spot& source, const struct stat& source_stat, const Spot& target,
              bool move);

// The same with the target already settled (kNew, kReplace or kMerge).
bool CopyToTarget(Context& ctx, const Spot& source, const struct stat& source_stat, const Target& target,
                  bool move);

// The names in the open folder `folder` (shown as `path`) but "." and "..", in the folder's
// order. False (recorded) on a failure.
bool ListFolder(Context& ctx, const FolderRef& folder, const std::string& path,
                std::vector<std::string>& names);

}  // namespace quillon::platform::fileop
