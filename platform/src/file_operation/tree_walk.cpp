#include "tree_walk.h"

#include <fcntl.h>

#include <cerrno>
#include <set>
#include <utility>

namespace quillon::platform::fileop {

namespace {

// One level of the walk: the entries of a folder and how far they are done.
struct Level {
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
  std::size_t path_size = 0;  // of the walk's path up to this folder
};

// Reads the names in the open `folder`; 0 or the errno of the read that failed.
int ReadEntries(Context& ctx, const HeldFolder& folder, std::vector<FolderEntry>& entries) {
  // The folder's own descriptor stays free for the calls relative to it; the listing reads
  // through a second one, opened from the first (the same folder whatever happens).
  DIR* dir = OpenFolder(ctx.os, folder.fd(), ".");
  if (dir == nullptr) return errno;
  const int error = ReadFolderEntries(ctx.os, dir, entries);
  ctx.os.CloseDir(dir);
  return error;
}

}  // namespace

bool WalkTree(Context& ctx, const Spot& root, const struct stat& root_stat, TreeVisitor& visitor) {
  FolderChain chain(ctx);
  // The folders the walk is in, by identity: one met again below itself (a bind mount of an
  // ancestor) would make the walk endless.
  std::set<std::pair<dev_t, ino_t>> ancestors;
  std::vector<Level> levels;
  std::string path = root.path;

  // Opens the folder `name` in `parent` (as listed: `st`) and goes into it: kIn when it
  // did, kPast when it could not but the visitor goes on without it, kStop.
  enum Entering { kIn, kPast, kStop };
  auto enter = [&](const FolderRef& parent, const std::string& name, const struct stat& st) {
    FolderRef folder = OpenChildFolder(ctx, parent->fd(), name.c_str(), &st);
    if (!folder) return visitor.Failed(path, errno, false) ? kPast : kStop;
    if (!ancestors.insert({folder->dev(), folder->ino()}).second)
      return visitor.Failed(path, ELOOP, false) ? kPast : kStop;
    Level level;
    level.path_size = path.size();
    if (const int error = ReadEntries(ctx, *folder, level.entries); error != 0) {
      ancestors.erase({folder->dev(), folder->ino()});
      return visitor.Failed(path, error, true) ? kPast : kStop;
    }
    chain.Push(folder);
    levels.push_back(std::move(level));
    return visitor.Entered(folder, path, st) ? kIn : kStop;
  };
  // The name of the folder at the deepest level, in its parent.
  auto own_name = [&]() -> const std::string& {
    if (levels.size() == 1) return root.name;
    const Level& parent = levels[levels.size() - 2];
    return parent.entries[parent.next - 1].name;
  };
  // Leaves the deepest folder.
  auto leave = [&](bool complete) {
    FolderRef folder;
    const bool parent_ok = chain.Pop(folder);
    if (folder) ancestors.erase({folder->dev(), folder->ino()});
    const int error = errno;
    path.resize(levels.back().path_size);
    const FolderRef& parent = chain.empty() ? root.folder : chain.Top();
    bool ok = true;
    if (!parent_ok) {
      ok = visitor.Failed(path, error, false);
      complete = false;
    } else if (complete && folder) {
      // A folder that lost its name while the walk was in it (renamed, swapped for a link):
      // what was done in it is safe, but it is not what was asked.
      struct stat now;
      if (ctx.os.FstatAt(parent->fd(), own_name().c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
          !folder->Is(now)) {
        ok = visitor.Failed(path, kFolderChanged, false);
        complete = false;
      }
    }
    ok = visitor.Left(folder, parent_ok ? parent : nullptr, own_name(), path, complete) && ok;
    levels.pop_back();
    if (!levels.empty()) path.resize(levels.back().path_size);
    return ok;
  };

  bool ok = enter(root.folder, root.name, root_stat) != kStop;
  while (ok && !levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.entries.size()) {
      ok = leave(true);
      continue;
    }
    const FolderEntry& entry = level.entries[level.next++];
    const std::size_t base = path.size();
    path += '/';
    path += entry.name;
    const FolderRef& folder = chain.Top();
    unsigned char type = entry.type;
    struct stat st;
    bool have_stat = false;
    // A folder's identity is taken before it is opened; an entry of unknown type needs a
    // look to know what it is.
    if (type == DT_DIR || type == DT_UNKNOWN) {
      if (ctx.os.FstatAt(folder->fd(), entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {  // gone meanwhile: nothing to do there
          path.resize(base);
          continue;
        }
        ok = visitor.Failed(path, errno, false);
        break;
      }
      have_stat = true;
      type = static_cast<unsigned char>(IFTODT(st.st_mode));
    }
    bool descend = false;
    ok = visitor.Entry({folder, entry.name, path, type, have_stat ? &st : nullptr, levels.size()}, descend);
    if (ok && descend && type == DT_DIR) {
      const FolderRef parent = folder;  // the chain may move
      const Entering entering = enter(parent, entry.name, st);
      if (entering == kIn) continue;  // the path now ends in the folder's name
      ok = entering == kPast;
      if (levels.back().path_size == path.size()) continue;  // in, then stopped: left below
    }
    path.resize(base);
  }
  // A stopped walk leaves its folders without more work, deepest first.
  while (!levels.empty()) leave(false);
  return ok;
}

namespace {

class Counter final : public TreeVisitor {
 public:
  Counter(Context& ctx, std::uint64_t& items, std::uint64_t& bytes)
      : ctx_(ctx), items_(items), bytes_(bytes) {}
  bool Entry(const WalkEntry& entry, bool& descend) override {
    ++items_;
    descend = entry.type == DT_DIR;
    struct stat st;
    if (entry.type == DT_REG &&
        ctx_.os.FstatAt(entry.folder->fd(), entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      bytes_ += static_cast<std::uint64_t>(st.st_size);
    return true;
  }
  bool Failed(const std::string&, int, bool) override { return true; }  // a count of what can be read

 private:
  Context& ctx_;
  std::uint64_t& items_;
  std::uint64_t& bytes_;
};

}  // namespace

void CountTree(Context& ctx, const Spot& item, const struct stat& item_stat, std::uint64_t& items,
               std::uint64_t& bytes) {
  ++items;
  if (S_ISREG(item_stat.st_mode)) bytes += static_cast<std::uint64_t>(item_stat.st_size);
  if (!S_ISDIR(item_stat.st_mode) || !item.folder) return;
  Counter counter(ctx, items, bytes);
  WalkTree(ctx, item, item_stat, counter);
}

}  // namespace quillon::platform::fileop
