// Deciding where an item goes when its target name may be taken: asked about, overwritten
// under FOF_NOCONFIRMATION, or given a free name under FOF_RENAMEONCOLLISION.
#pragma once

#include <sys/stat.h>

#include <string>

#include "context.h"

namespace quillon::platform::fileop {

enum class Verb { kCopy, kMove, kRename };

enum class Placement {
  kNew,      // `path` is free
  kReplace,  // `path` holds a non-folder that the user agreed to replace
  kMerge,    // `path` is a folder and so is the source: their contents join
  kSkip,     // the user declined this item (recorded as such)
  kStop,     // a failure or a cancel (recorded)
};

struct Target {
  Placement how = Placement::kStop;
  std::string path;
};

// Where `source` (described by `source_stat`) goes when it is meant for `target`.
// Folders merge into folders on a copy or a move. The same file as its own target fails,
// except a copy under FOF_RENAMEONCOLLISION, which gets a free name.
Target ResolveTarget(Context& ctx, Verb verb, const std::string& source, const struct stat& source_stat,
                     const std::string& target);

// The first free "name (n).ext" beside `target`, n from 2; empty (after recording the
// failure) when none is found.
std::string FreeName(Context& ctx, const std::string& target, bool is_folder);

// "copy", "move", "rename".
const char* VerbText(Verb verb);

}  // namespace quillon::platform::fileop
