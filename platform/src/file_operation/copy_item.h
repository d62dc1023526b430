// Copying one item (a file, a folder with its whole tree, a symbolic link, a FIFO) to one
// target path, and the copy half of a move across file systems.
#pragma once

#include <sys/stat.h>

#include <string>

#include "collision.h"
#include "context.h"

namespace quillon::platform::fileop {

// Copies `source` (its lstat in `source_stat`) to `target`, settling a collision there
// first. With `move`, every source file is removed once its copy is complete, flushed to
// disk and checked, and every source folder once it is empty.
bool CopyItem(Context& ctx, const std::string& source, const struct stat& source_stat,
              const std::string& target, bool move);

// The same with the target already settled (kNew, kReplace or kMerge).
bool CopyToTarget(Context& ctx, const std::string& source, const struct stat& source_stat,
                  const Target& target, bool move);

// The names in folder `path` but "." and "..", in the folder's order. False (recorded) on a
// failure.
// With `regular`, also whether each entry was a regular file by the folder's own record
// (false where the file system keeps no types there).
bool ListFolder(Context& ctx, const std::string& path, std::vector<std::string>& names,
                std::vector<bool>* regular = nullptr);

}  // namespace quillon::platform::fileop
