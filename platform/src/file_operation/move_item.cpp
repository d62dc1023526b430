#include "move_item.h"

#include <fcntl.h>

#include <cerrno>
#include <vector>

#include "collision.h"
#include "copy_item.h"
#include "folder_entries.h"
#include "moved_sources.h"
#include "paths.h"
#include "temporaries.h"

namespace quillon::platform::fileop {

void CountTree(Context& ctx, const std::string& path, const struct stat& path_stat, std::uint64_t& items,
               std::uint64_t& bytes) {
  ++items;
  if (S_ISREG(path_stat.st_mode)) bytes += static_cast<std::uint64_t>(path_stat.st_size);
  if (!S_ISDIR(path_stat.st_mode)) return;
  DIR* dir = OpenFolder(ctx.os, AT_FDCWD, path.c_str());
  if (dir == nullptr) return;
  std::vector<FolderEntry> entries;
  ReadFolderEntries(ctx.os, dir, entries);  // a count of what can be read
  ctx.os.CloseDir(dir);
  for (const FolderEntry& entry : entries) {
    const std::string child = JoinPath(path, entry.name);
    struct stat child_stat;
    if (LStat(ctx.os, child, child_stat)) CountTree(ctx, child, child_stat, items, bytes);
  }
}

namespace {

void ReportRenamed(Context& ctx, const std::string& source, const struct stat& source_stat) {
  if (!ctx.progress_shown()) return;
  std::uint64_t items = 0;
  std::uint64_t bytes = 0;
  CountTree(ctx, source, source_stat, items, bytes);
  ctx.FinishItems(items, bytes);
}

bool MergeFolder(Context& ctx, const std::string& source, const std::string& target) {
  std::vector<std::string> names;
  if (!ListFolder(ctx, source, names)) return false;
  for (const std::string& name : names) {
    const std::string child = JoinPath(source, name);
    struct stat child_stat;
    if (!LStat(ctx.os, child, child_stat)) return ctx.Fail(child, errno, "cannot read '" + child + "'");
    if (!MoveItem(ctx, child, child_stat, JoinPath(target, name))) return false;
  }
  // Children copied across file systems go with their batch; the folder after them.
  if (!ctx.batch.sources.empty()) {
    struct stat source_stat;
    if (!LStat(ctx.os, source, source_stat)) return ctx.Fail(source, errno, "cannot read '" + source + "'");
    return RemoveSourceLater(ctx, source, source_stat, JoinPath(target, "."), true);
  }
  if (ctx.os.UnlinkAt(AT_FDCWD, source.c_str(), AT_REMOVEDIR) == 0) return true;
  if (errno == ENOTEMPTY || errno == EEXIST) return true;  // something in it was skipped
  return ctx.Fail(source, errno, "moved its contents, but cannot remove '" + source + "'");
}

}  // namespace

bool MoveItem(Context& ctx, const std::string& source, const struct stat& source_stat,
              const std::string& target) {
  if (!ctx.GoOn()) return false;
  Target settled = ResolveTarget(ctx, Verb::kMove, source, source_stat, target);
  int error = -1;
  if (settled.how == Placement::kNew || settled.how == Placement::kReplace) {
    ctx.StartItem(source);
    error = PlaceSettlingCollisions(ctx, Verb::kMove, source, source_stat, settled, [&](const Target& t) {
      return RenameInto(ctx, source, t.path, t.how == Placement::kReplace);
    });
  }
  if (error == 0) {
    ReportRenamed(ctx, settled.path, source_stat);
    return true;
  }
  if (error == EXDEV) return CopyToTarget(ctx, source, source_stat, settled, true);
  if (error > 0) return ctx.Fail(source, error, "cannot move '" + source + "' to '" + settled.path + "'");
  switch (settled.how) {
    case Placement::kMerge:
      ctx.StartItem(source);
      return MergeFolder(ctx, source, settled.path);
    case Placement::kSkip:
      return true;
    default:
      return false;
  }
}

}  // namespace quillon::platform::fileop
