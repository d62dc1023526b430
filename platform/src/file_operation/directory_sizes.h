// A trash's "directorysizes" cache, which file managers keep beside "files" and "info": one
// line "SIZE MTIME NAME" per trashed folder, NAME percent-encoded as in "files". It is only a
// cache, checked by its readers against the info's time, but a line for a folder that is gone
// is a stale one; it is rewritten whole under a temporary name and renamed into place, so
// that a reader never sees half of it.
#pragma once

#include <set>
#include <string>

#include "context.h"
#include "open_folder.h"

namespace quillon::platform::fileop {

// Drops from the cache in the trash folder `trash` the lines of the items named `gone` (as
// in "files"). Best effort: a cache that is missing, unreadable or would not change is left
// as it is.
void DropDirectorySizes(Context& ctx, const FolderRef& trash, const std::set<std::string>& gone);

}  // namespace quillon::platform::fileop
