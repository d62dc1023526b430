/*
 * Moves an item by renaming it, and falls back to a copy when the rename reports another file
 * system. MoveItem settles the target first, and that choice picks between rename, merge and skip.
 * A merge calls MoveItem again for each child, so nested folders take the same path. The merged
 * source folder goes last, at once or through the context's batch when sources still wait there.
 */
#include "move_item.h"

#include <fcntl.h>

#include <cerrno>
#include <vector>

#include "collision.h"
#include "copy_item.h"
#include "moved_sources.h"
#include "paths.h"
#include "remove_tree.h"
#include "temporaries.h"
#include "tree_walk.h"

namespace quillon::platform::fileop {

namespace {

// A rename takes a whole tree in one step, so its items and bytes are counted afterwards, at the
// new place, and not at all when no progress is shown.
void ReportRenamed(Context& ctx, const Spot& moved, const struct stat& moved_stat) {
  if (!ctx.progress_shown()) return;
  std::uint64_t items = 0;
  std::uint64_t bytes = 0;
  CountTree(ctx, moved, moved_stat, items, bytes);
  ctx.FinishItems(items, bytes);
}

bool MergeFolder(Context& ctx, const Spot& source, const struct stat& source_stat, const Spot& target) {
  // The source must still be the folder that was listed, hence its stat; the target may be
  // whatever folder now bears the name.
  const FolderRef from = OpenChildFolder(ctx, source.dir(), source.name.c_str(), &source_stat);
  if (!from) return ctx.Fail(source.path, errno, "cannot read the folder '" + ShortPath(source.path) + "'");
  const FolderRef into = OpenChildFolder(ctx, target.dir(), target.name.c_str(), nullptr);
  if (!into) return ctx.Fail(target.path, errno, "cannot move into '" + ShortPath(target.path) + "'");
  RemoveLeftovers(ctx, into, target.path);
  std::vector<std::string> names;
  // All names are collected before the first child moves, so the moves cannot disturb the listing.
  if (!ListFolder(ctx, from, source.path, names)) return false;
  for (const std::string& name : names) {
    const Spot child = SpotIn(from, source.path, name);
    struct stat child_stat;
    if (!LStatAt(ctx, child, child_stat))
      return ctx.Fail(child.path, errno, "cannot read '" + ShortPath(child.path) + "'");
    if (!MoveItem(ctx, child, child_stat, SpotIn(into, target.path, name))) return false;
  }
  // Children copied across file systems go with their batch; the folder after them.
  if (!ctx.batch.sources.empty()) return RemoveSourceLater(ctx, source, source_stat, into, true);
  // Reached only with an empty batch: a copied child still waiting for removal would give
  // ENOTEMPTY here, be taken for a skipped item, and leave the folder behind.
  if (ctx.os.UnlinkAt(source.dir(), source.name.c_str(), AT_REMOVEDIR) == 0) return true;
  if (errno == ENOTEMPTY || errno == EEXIST) return true;  // something in it was skipped
  return ctx.Fail(source.path, errno,
                  "moved its contents, but cannot remove '" + ShortPath(source.path) + "'");
}

}  // namespace

bool MoveItem(Context& ctx, const Spot& source, const struct stat& source_stat, const Spot& target) {
  if (!ctx.GoOn()) return false;
  Target settled = ResolveTarget(ctx, Verb::kMove, source.path, source_stat, target);
  // -1 means no rename was tried, which leaves a merge or a skip to the switch below; errno values
  // are positive.
  int error = -1;
  if (settled.how == Placement::kNew || settled.how == Placement::kReplace) {
    ctx.StartItem(source.path);
    error = PlaceSettlingCollisions(
        ctx, Verb::kMove, source.path, source_stat, settled,
        [&](const Target& t) { return RenameInto(ctx, source, t.at, t.how == Placement::kReplace); });
  }
  if (error == 0) {
    ReportRenamed(ctx, settled.at, source_stat);
    return true;
  }
  if (error == EXDEV) return CopyToTarget(ctx, source, source_stat, settled, true);
  if (error > 0)
    return ctx.Fail(source.path, error,
                    "cannot move '" + ShortPath(source.path) + "' to '" + ShortPath(settled.at.path) + "'");
  switch (settled.how) {
    case Placement::kMerge:
      ctx.StartItem(source.path);
      return MergeFolder(ctx, source, source_stat, settled.at);
    case Placement::kSkip:
      return true;
    default:
      return false;
  }
}

}  // namespace quillon::platform::fileop
