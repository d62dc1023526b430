/*
 * Settles the name an item takes when its target may exist already. ResolveTarget checks in a
 * fixed order: a free name, source and target being the same file, automatic renaming, folders to
 * merge, and last an answer from the flags, an earlier "for all" or the UI. Failures and cancels
 * are recorded in the Context and come back as a default Target, which means kStop. The names are
 * only looked at, not reserved, so creating the item can still meet EEXIST.
 */
#include "collision.h"

#include <cerrno>
#include <climits>

#include "paths.h"

namespace quillon::platform::fileop {

const char* VerbText(Verb verb) {
  switch (verb) {
    case Verb::kCopy:
      return "copy";
    case Verb::kMove:
      return "move";
    case Verb::kRename:
      return "rename";
  }
  return "copy";
}

Spot FreeName(Context& ctx, const Spot& target, bool is_folder) {
  const std::string dir = DirName(target.path);
  for (unsigned n = 2; n < 100000; ++n) {
    Spot candidate = SpotIn(target.folder, dir, NumberedName(target.name, n, is_folder, NAME_MAX));
    struct stat existing;
    if (!LStatAt(ctx, candidate, existing)) {
      // Only ENOENT shows that a name is free. After another error trying further numbers would
      // prove nothing, so the search ends there.
      if (errno == ENOENT) return candidate;
      ctx.Fail(candidate.path, errno, "cannot look at '" + ShortPath(candidate.path) + "'");
      return {};
    }
  }
  ctx.Fail(target.path, EEXIST, "no free name for '" + ShortPath(target.path) + "'");
  return {};
}

namespace {

Target Renamed(Context& ctx, const Spot& target, bool is_folder) {
  Spot free = FreeName(ctx, target, is_folder);
  if (!free.folder) return {Placement::kStop, {}};
  return {Placement::kNew, std::move(free)};
}

}  // namespace

Target ResolveTarget(Context& ctx, Verb verb, const std::string& source, const struct stat& source_stat,
                     const Spot& target) {
  if (ctx.OnWorker()) {
    // Asked where the UI lives: a name taken while a worker copied into it.
    Target settled;
    // The worker sleeps until the call has run, which keeps the captured locals alive. On the
    // coordinating thread OnWorker() is false, so the inner call goes on to the checks below.
    ctx.OnCoordinator([&] { settled = ResolveTarget(ctx, verb, source, source_stat, target); });
    return settled;
  }
  struct stat existing;
  if (!LStatAt(ctx, target, existing)) {
    if (errno == ENOENT) return {Placement::kNew, target};
    ctx.Fail(target.path, errno, "cannot look at '" + ShortPath(target.path) + "'");
    return {};
  }
  const bool source_is_folder = S_ISDIR(source_stat.st_mode);
  const bool target_is_folder = S_ISDIR(existing.st_mode);
  const std::string what = std::string("cannot ") + VerbText(verb) + " '" + ShortPath(source) + "' to '" +
                           ShortPath(target.path) + "'";

  // Device and inode together also catch one file under two names, such as hard links. This must
  // come before any overwriting, where the source would be replaced by itself.
  if (existing.st_dev == source_stat.st_dev && existing.st_ino == source_stat.st_ino) {
    if (verb == Verb::kCopy && ctx.Has(FOF_RENAMEONCOLLISION)) return Renamed(ctx, target, source_is_folder);
    ctx.Fail(source, EINVAL, what + " (source and target are the same)");
    return {};
  }
  if (ctx.Has(FOF_RENAMEONCOLLISION)) return Renamed(ctx, target, source_is_folder);
  // Merging two folders asks nothing here; collisions among their contents are settled one by one.
  if (source_is_folder && target_is_folder && verb != Verb::kRename) return {Placement::kMerge, target};

  CollisionAction action;
  if (ctx.Has(FOF_NOCONFIRMATION)) {
    action = CollisionAction::kOverwrite;
  } else if (ctx.collision_for_all) {
    action = *ctx.collision_for_all;
  } else {
    const CollisionAnswer answer = ctx.ui.AskCollision({source, target.path, target_is_folder});
    action = answer.action;
    // A cancel is not remembered, since it ends the operation anyway.
    if (answer.for_all && action != CollisionAction::kCancel) ctx.collision_for_all = action;
  }
  switch (action) {
    case CollisionAction::kOverwrite:
      if (source_is_folder != target_is_folder && verb != Verb::kRename) {
        // A file copied onto a folder gives EISDIR, a folder copied onto a file ENOTDIR.
        ctx.Fail(source, source_is_folder ? ENOTDIR : EISDIR,
                 what + (target_is_folder ? " (a folder cannot be replaced by a file)"
                                          : " (a file cannot be replaced by a folder)"));
        return {};
      }
      return {Placement::kReplace, target};
    case CollisionAction::kSkip:
      ctx.Declined();
      return {Placement::kSkip, target};
    case CollisionAction::kRename:
      return Renamed(ctx, target, source_is_folder);
    case CollisionAction::kCancel:
      ctx.Cancel();
      return {};
  }
  return {};
}

}  // namespace quillon::platform::fileop
