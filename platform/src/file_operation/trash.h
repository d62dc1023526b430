// Deleting into the freedesktop trash: the home trash ($XDG_DATA_HOME/Trash, by default
// ~/.local/share/Trash) for items on the home file system; on another mount
// $topdir/.Trash/$uid when $topdir/.Trash is a sticky folder and not a link, else
// $topdir/.Trash-$uid. The entry's ".trashinfo" is written complete and linked in under a
// free name before the item is renamed in, so two deletions never take one name. Every
// folder of a trash is opened from the one above it without following links. An item that
// already lies in a trash's "files" folder is deleted for good, with its ".trashinfo" when
// it is a trashed item itself, as the desktop's file managers do from their trash view.
// The optional "directorysizes" cache gets no line for a trashed folder (file managers add
// it when they size the trash); emptying and restoring drop the lines of what left.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "context.h"
#include "open_folder.h"

namespace quillon::platform::fileop {

// Moves `item` (its lstat in `item_stat`) into the trash of its file system. When no trash
// there can take it, fails (recorded) and leaves it where it is.
bool TrashItem(Context& ctx, const Spot& item, const struct stat& item_stat);

// The trashes of ours, usable as the deletion above would choose and trust them, on the
// volume whose top folder (mount point) is `topdir`; made none.
std::vector<std::string> VolumeTrashFolders(Context& ctx, const std::string& topdir);

// A trash's folder and its "files" and "info" folders, open.
struct TrashParts {
  FolderRef folder;
  FolderRef files;
  FolderRef info;
};

// Opens the trash folder `folder` as the deletion above would choose and trust it: the home
// trash (`topdir` empty) by its path, a volume's from its top folder `topdir` without
// following links, ours and on that file system. False when it is no such trash.
bool OpenTrashParts(Context& ctx, const std::string& folder, const std::string& topdir, TrashParts& parts);

// The home trash folder for the current environment; empty when neither XDG_DATA_HOME nor
// HOME gives an absolute path.
std::string HomeTrashFolder();

}  // namespace quillon::platform::fileop
