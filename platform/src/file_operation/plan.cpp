/*
 * Checks a request's sources and targets and gathers the items of a copy, move, rename or delete.
 * Copies, moves and deletes look up their sources through ExpandSettled and ExpandSource, while a
 * rename looks up its own; each of them runs its sources through PlanEach, which stops at the
 * first one that returns false. The lstat stored with an item while planning is what OpenItem
 * later compares with the disk, so it ties the two phases together. What planning itself makes on
 * disk is the missing target folders of a copy or move.
 */
#include "plan.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "copy_item.h"
#include "paths.h"

namespace quillon::platform::fileop {

namespace {

bool Stat(Context& ctx, const std::string& path, struct stat& result) {
  return ctx.os.FstatAt(AT_FDCWD, path.c_str(), &result, 0) == 0;
}

bool LStat(Context& ctx, const std::string& path, struct stat& result) {
  return ctx.os.FstatAt(AT_FDCWD, path.c_str(), &result, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string RealPath(Context& ctx, const std::string& path) {
  char resolved[PATH_MAX];
  return ctx.os.RealPath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// Recurses up to the nearest existing folder and makes the missing ones on the way back: for a/b/c
// with only a there, first a/b and then a/b/c. A path that is its own parent ends the recursion,
// and EEXIST passes because another process may have made the folder meanwhile.
bool MakeFolders(Context& ctx, const std::string& path) {
  struct stat st;
  // The stat succeeded and so set no error; ENOTDIR is set here for the caller's message.
  if (Stat(ctx, path, st)) return S_ISDIR(st.st_mode) || (errno = ENOTDIR, false);
  if (errno != ENOENT) return false;
  const std::string parent = DirName(path);
  if (parent != path && !MakeFolders(ctx, parent)) return false;
  return ctx.os.MkdirAt(AT_FDCWD, path.c_str(), 0777) == 0 || errno == EEXIST;
}

// A target folder that must exist: made when missing, after asking.
bool EnsureFolder(Context& ctx, const std::string& path) {
  struct stat st;
  if (Stat(ctx, path, st)) {
    if (S_ISDIR(st.st_mode)) return true;
    return ctx.Fail(path, ENOTDIR, "the target '" + path + "' is not a folder");
  }
  if (errno != ENOENT) return ctx.Fail(path, errno, "cannot use the target folder '" + path + "'");
  if (!ctx.Has(FOF_NOCONFIRMMKDIR) && !ctx.Has(FOF_NOCONFIRMATION) && !ctx.ui.ConfirmMakeFolder(path))
    return ctx.Cancel();
  if (!MakeFolders(ctx, path)) return ctx.Fail(path, errno, "cannot make the folder '" + path + "'");
  return true;
}

// The name a source takes in a target folder.
bool NameIn(Context& ctx, const std::string& source, std::string& name) {
  name = BaseName(source);
  // These name no entry of their own, so the real folder's name is used: ".." seen from /home/a/b
  // becomes "a".
  if (name == "." || name == "..") name = BaseName(RealPath(ctx, source));
  if (name.empty() || name == "/") return ctx.Fail(source, EINVAL, "cannot copy or move the root folder");
  return true;
}

// Compares device and inode from the target's folder upwards, so a target reached through a link
// or ".." is caught too. Copying /a into /a/b gives the target /a/b/a, whose folder lies below /a,
// and is refused.
bool RefuseIntoItself(Context& ctx, const Item& item, bool move) {
  if (!S_ISDIR(item.source_stat.st_mode)) return true;
  if (!IsAtOrAbove(ctx, item.source_stat.st_dev, item.source_stat.st_ino,
                   OpenFolderByPath(ctx, DirName(item.target))))
    return true;
  return ctx.Fail(item.source, EINVAL,
                  std::string("cannot ") + (move ? "move" : "copy") + " the folder '" +
                      ShortPath(item.source) + "' into itself ('" + ShortPath(item.target) + "')");
}

}  // namespace

bool ExpandSource(Context& ctx, const std::string& raw, std::vector<Item>& items, bool& expanded) {
  expanded = false;
  // With a trailing slash, lstat would follow a link to a folder instead of describing the link.
  const std::string source = StripTrailingSlashes(raw);
  Item item;
  // A path that exists is taken literally, even when its name holds a wildcard character or it is
  // a folder under FOF_FILESONLY.
  if (LStat(ctx, source, item.source_stat)) {
    item.source = source;
    items.push_back(std::move(item));
    return true;
  }
  const std::string pattern = BaseName(source);
  if (errno != ENOENT || !HasWildcard(pattern))
    return ctx.Fail(source, errno, "cannot find '" + source + "'");
  const auto slash = source.rfind('/');
  const std::string prefix = slash == std::string::npos ? std::string() : source.substr(0, slash + 1);
  std::vector<std::string> names;
  const std::string folder = prefix.empty() ? std::string(".") : prefix;
  const FolderRef listed = OpenFolderByPath(ctx, folder);
  if (!listed) return ctx.Fail(folder, errno, "cannot read the folder '" + ShortPath(folder) + "'");
  if (!ListFolder(ctx, listed, folder, names)) return false;
  std::sort(names.begin(), names.end());
  // Set even when no entry matches, which counts as success with no items.
  expanded = true;
  for (const std::string& name : names) {
    if (!WildcardMatch(pattern, name)) continue;
    Item match;
    match.source = prefix + name;
    if (!LStat(ctx, match.source, match.source_stat)) continue;  // gone meanwhile
    if (ctx.Has(FOF_FILESONLY) && S_ISDIR(match.source_stat.st_mode)) continue;
    items.push_back(std::move(match));
  }
  return true;
}

namespace {

// ExpandSource, where a source that cannot be found may be skipped (nothing found) or looked
// for again, as the user says; false when the operation is to stop.
bool ExpandSettled(Context& ctx, const std::string& raw, std::vector<Item>& found, bool& expanded) {
  return ctx.Settled([&] {
    if (ExpandSource(ctx, raw, found, expanded)) return true;
    // Emptied so that a skipped source adds no items and a repeated look starts afresh.
    found.clear();
    return false;
  });
}

// Plans each of `count` sources in turn with `plan(i)`; when one stops the operation, what
// was planned so far and every source from that one on are left undone.
template <class PlanOne>
bool PlanEach(Context& ctx, std::size_t count, const std::vector<Item>& items, PlanOne&& plan) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!plan(i)) {
      // With 5 sources giving one item each, a stop at i = 2 reports 2 planned items plus 3
      // sources, 5 in all.
      ctx.LeftUndone(items.size() + (count - i));
      return false;
    }
  }
  return true;
}

}  // namespace

bool PlanTransfer(Context& ctx, bool move, const std::vector<std::string>& sources,
                  const std::vector<std::string>& targets, std::vector<Item>& items) {
  if (sources.empty()) return ctx.Fail({}, EINVAL, "no source given");
  if (targets.empty()) return ctx.Fail({}, EINVAL, "no target given");
  // The flag with several sources but a single target is no pairing: that target is then the
  // folder for all of them.
  const bool pairs = ctx.Has(FOF_MULTIDESTFILES) && targets.size() == sources.size();
  if (!pairs && targets.size() != 1)
    return ctx.Fail(
        {}, EINVAL,
        std::to_string(sources.size()) + " sources but " + std::to_string(targets.size()) +
            " targets (give one target folder, or one target per source with FOF_MULTIDESTFILES)");
  std::set<std::string> ensured;
  return PlanEach(ctx, sources.size(), items, [&](std::size_t i) {
    std::vector<Item> found;
    bool expanded = false;
    if (!ExpandSettled(ctx, sources[i], found, expanded)) return false;
    const std::string& raw_target = pairs ? targets[i] : targets[0];
    const std::string target = StripTrailingSlashes(raw_target);
    struct stat target_stat;
    // A wildcard may give several items, so its target has to be a folder, and a trailing slash
    // asks for one even when it is missing. In the remaining case the target is the item's exact
    // path, and just the folder above it must exist.
    const bool into = !pairs || expanded || raw_target.back() == '/' ||
                      (Stat(ctx, target, target_stat) && S_ISDIR(target_stat.st_mode));
    const std::string folder = into ? target : DirName(target);
    // Sources that share a target folder check it, and ask about it, only once.
    if (ensured.insert(folder).second && !EnsureFolder(ctx, folder)) return false;
    for (Item& item : found) {
      if (into) {
        std::string name;
        if (!NameIn(ctx, item.source, name)) return false;
        item.target = JoinPath(target, name);
      } else {
        // Reached only for a source that was not expanded, so `found` holds at most one item and
        // no two matches get the same path.
        item.target = target;
      }
      if (!RefuseIntoItself(ctx, item, move)) return false;
      items.push_back(std::move(item));
    }
    return true;
  });
}

bool PlanRename(Context& ctx, const std::vector<std::string>& sources,
                const std::vector<std::string>& targets, std::vector<Item>& items) {
  if (sources.empty()) return ctx.Fail({}, EINVAL, "no source given");
  if (sources.size() != targets.size()) return ctx.Fail({}, EINVAL, "a rename needs one new name per source");
  return PlanEach(ctx, sources.size(), items, [&](std::size_t i) {
    Item item;
    item.source = StripTrailingSlashes(sources[i]);
    // A source that cannot be found may be skipped or looked for again, as the user says.
    bool found = false;
    if (!ctx.Settled([&] {
          found = LStat(ctx, item.source, item.source_stat);
          return found || ctx.Fail(item.source, errno, "cannot find '" + item.source + "'");
        }))
      return false;
    // Skipped by the user: no item is added and planning goes on.
    if (!found) return true;
    const std::string target = StripTrailingSlashes(targets[i]);
    const std::string name = BaseName(target);
    if (name == "." || name == ".." || name == "/")
      return ctx.Fail(item.source, EINVAL, "'" + targets[i] + "' is not a name");
    // A bare name stays beside its source: "/a/b" renamed to "c" goes to "/a/c".
    if (target.find('/') == std::string::npos) {
      item.target =
          item.source.find('/') == std::string::npos ? target : JoinPath(DirName(item.source), target);
    } else {
      // Compared by device and inode, so two spellings of one folder, or a path to it through a
      // link, are accepted.
      struct stat from;
      struct stat to;
      if (!Stat(ctx, DirName(item.source), from) || !Stat(ctx, DirName(target), to) ||
          from.st_dev != to.st_dev || from.st_ino != to.st_ino)
        return ctx.Fail(
            item.source, EINVAL,
            "cannot rename '" + item.source + "' to '" + target + "' (a rename stays in its folder)");
      item.target = target;
    }
    items.push_back(std::move(item));
    return true;
  });
}

bool PlanDelete(Context& ctx, const std::vector<std::string>& sources, std::vector<Item>& items) {
  if (sources.empty()) return ctx.Fail({}, EINVAL, "no source given");
  return PlanEach(ctx, sources.size(), items, [&](std::size_t i) {
    const std::string& raw = sources[i];
    const std::string source = StripTrailingSlashes(raw);
    const std::string name = BaseName(source);
    // Tested on the stripped path, so "../" is refused just like "..".
    if (source.empty() || name == "/" || name == "." || name == "..")
      return ctx.Fail(source, EINVAL, "refusing to delete '" + raw + "'");
    bool expanded = false;
    std::vector<Item> found;
    if (!ExpandSettled(ctx, source, found, expanded)) return false;
    for (Item& item : found) items.push_back(std::move(item));
    return true;
  });
}

// Compares identity, not content: a file rewritten in place passes, while another file renamed
// over the path has a different inode and fails.
bool OpenItem(Context& ctx, const std::string& path, const struct stat& planned, Spot& spot) {
  spot = SpotOfPath(ctx, path);
  if (!spot.folder) return ctx.Fail(path, errno, "cannot find '" + ShortPath(path) + "'");
  struct stat now;
  if (!LStatAt(ctx, spot, now)) return ctx.Fail(path, errno, "cannot find '" + ShortPath(path) + "'");
  if (now.st_dev != planned.st_dev || now.st_ino != planned.st_ino)
    return ctx.Fail(path, kFolderChanged, "'" + ShortPath(path) + "' changed while the operation ran");
  return true;
}

}  // namespace quillon::platform::fileop
