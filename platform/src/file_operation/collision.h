// Deciding where an item goes when its target name may be taken: asked about, overwritten
// under FOF_NOCONFIRMATION, or given a free name under FOF_RENAMEONCOLLISION.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "context.h"
#include "open_folder.h"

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
  Spot at;  // the name it takes in its folder
};

// Where `source` (described by `source_stat`) goes when it is meant for `target`.
// Folders merge into folders on a copy or a move. The same file as its own target fails,
// except a copy under FOF_RENAMEONCOLLISION, which gets a free name.
Target ResolveTarget(Context& ctx, Verb verb, const std::string& source, const struct stat& source_stat,
                     const Spot& target);

// Puts an item under its settled `target` with `place(target)`, which returns 0 or an
// errno. EEXIST means the name was taken after it was settled: the collision is then
// settled again and, when the new answer is again a name to take, `place` retried. Returns
// 0 when the item went to `target`, the errno that `place` gave (nothing recorded), or -1
// when the new answer is no name to take (`target.how` then says kSkip, kStop or kMerge).
template <class Place>
int PlaceSettlingCollisions(Context& ctx, Verb verb, const std::string& source,
                            const struct stat& source_stat, Target& target, Place place) {
  for (;;) {
    const int error = place(target);
    if (error != EEXIST) return error;
    target = ResolveTarget(ctx, verb, source, source_stat, target.at);
    if (target.how != Placement::kNew && target.how != Placement::kReplace) return -1;
  }
}

// The first free "name (n).ext" beside `target`, n from 2; a spot without a folder (after
// recording the failure) when none is found.
Spot FreeName(Context& ctx, const Spot& target, bool is_folder);

// "copy", "move", "rename".
const char* VerbText(Verb verb);

}  // namespace quillon::platform::fileop
