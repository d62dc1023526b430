// Removing an item for good: a file, a link, or a folder with its whole tree, walked
// without recursion (tree_walk.h). Links are removed, never followed.
#pragma once

#include <sys/stat.h>

#include <string>

#include "context.h"
#include "open_folder.h"

namespace quillon::platform::fileop {

// Removes `item` (its lstat `item_stat`) and reports each entry to the progress; a cancel
// stops between entries, leaving what is not yet removed.
bool RemoveTree(Context& ctx, const Spot& item, const struct stat& item_stat);

// Removes a temporary folder of ours and everything in it, quietly (no progress, no
// failure recorded; it works after a cancel too); keeps the caller's errno.
void RemoveTemporaryTree(Context& ctx, const Spot& temp);

// Removes from `folder` (shown as `path`) what killed operations left there: the hidden
// temporaries and staging folders of writers that have provably ended (temporary_names.h),
// once per folder and request. A live operation's and another user's are kept.
void RemoveLeftovers(Context& ctx, const FolderRef& folder, const std::string& path);

}  // namespace quillon::platform::fileop
