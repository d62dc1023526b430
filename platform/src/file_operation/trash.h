// Deleting into the freedesktop trash: the home trash ($XDG_DATA_HOME/Trash, by default
// ~/.local/share/Trash) for items on the home file system; on another mount
// $topdir/.Trash/$uid when $topdir/.Trash is a sticky folder and not a link, else
// $topdir/.Trash-$uid. The entry's ".trashinfo" is created exclusively before the item is
// renamed in, so two deletions never take one name. The optional "directorysizes" cache
// is not kept; file managers rebuild it.
#pragma once

#include <sys/stat.h>

#include <string>

#include "context.h"

namespace quillon::platform::fileop {

// Moves `path` (its lstat in `path_stat`) into the trash of its file system. When no trash
// there can take it, fails (recorded) and leaves it where it is.
bool TrashItem(Context& ctx, const std::string& path, const struct stat& path_stat);

// The home trash folder for the current environment; empty when neither XDG_DATA_HOME nor
// HOME gives an absolute path.
std::string HomeTrashFolder();

}  // namespace quillon::platform::fileop
