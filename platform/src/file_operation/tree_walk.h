// Walking a folder's whole tree without recursion, as fts does for rm: memory grows with the
// depth only by the path and one small record per level, and the number of open
// descriptors is bounded (folder_chain). Every folder is opened from its parent's
// descriptor, without following links, and checked to be the folder that was listed.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "context.h"
#include "folder_entries.h"
#include "open_folder.h"

namespace quillon::platform::fileop {

// One entry met by the walk.
struct WalkEntry {
  const FolderRef& folder;  // the folder that holds it
  const std::string& name;
  const std::string& path;  // its full path, for messages and records
  unsigned char type;       // DT_DIR, DT_REG, DT_LNK, ...: never DT_UNKNOWN
  const struct stat* stat;  // its lstat where the walk took one (folders always), else null
  std::size_t depth;        // 1 for the entries of the root folder
};

class TreeVisitor {
 public:
  virtual ~TreeVisitor() = default;
  // An entry of a folder. For a folder, `descend` (false on the way in) says whether to
  // walk into it. False stops the walk (a failure or a cancel, recorded).
  virtual bool Entry(const WalkEntry& entry, bool& descend) = 0;
  // A folder just opened (the root first): `folder` is it, `path` its path, `st` its
  // lstat. False stops the walk.
  virtual bool Entered(const FolderRef& folder, const std::string& path, const struct stat& st) {
    (void)folder, (void)path, (void)st;
    return true;
  }
  // A folder after its entries (`complete`), or on the way out of a stopped walk (not
  // `complete`): `name` in `parent` is the folder, `folder` its descriptor. False stops.
  virtual bool Left(const FolderRef& folder, const FolderRef& parent, const std::string& name,
                    const std::string& path, bool complete) {
    (void)folder, (void)parent, (void)name, (void)path, (void)complete;
    return true;
  }
  // Records a failure of the walk itself (a folder that cannot be read or was swapped).
  virtual bool Failed(const std::string& path, int error, bool reading) = 0;
};

// Walks the folder at `root` (its lstat `root_stat`, which the opened folder must match).
// True when the whole tree was walked.
bool WalkTree(Context& ctx, const Spot& root, const struct stat& root_stat, TreeVisitor& visitor);

// Counts the items (files, links, folders) and bytes of the tree at `item` (its lstat
// `item_stat`); best effort, for the progress display.
void CountTree(Context& ctx, const Spot& item, const struct stat& item_stat, std::uint64_t& items,
               std::uint64_t& bytes);

}  // namespace quillon::platform::fileop
