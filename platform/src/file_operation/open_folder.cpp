/*
 * Opens folders as shared descriptors that carry their identity, and builds spots, names relative
 * to such a descriptor, on top of them. Every open here passes through Adopt, which compares
 * device and inode where the caller expects a certain folder. FolderChain relies on that check
 * when it climbs through ".." to a folder it had let go. A failed open comes back as null with the
 * cause in errno.
 */
#include "open_folder.h"

#include <fcntl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "context.h"
#include "paths.h"

namespace quillon::platform::fileop {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// How many folders of a chain stay open: enough that a walk rarely opens one again.
constexpr std::size_t kHeldFolders = 16;

// How much of a long path a message keeps at each end.
constexpr std::size_t kShownEnds = 120;

// Takes over `fd`: it ends up in the HeldFolder or is closed here. A negative one passes through
// with the errno of the failed open.
FolderRef Adopt(Context& ctx, int fd, const struct stat* expected) {
  if (fd < 0) return nullptr;
  struct stat st;
  if (ctx.os.Fstat(fd, &st) != 0 ||
      (expected != nullptr && (st.st_dev != expected->st_dev || st.st_ino != expected->st_ino))) {
    const int error = errno;
    ctx.os.Close(fd);
    // A mismatch sets no errno of its own, so kFolderChanged is supplied; with `expected`, a
    // failed fstat is reported the same way.
    errno = expected != nullptr ? kFolderChanged : error;
    return nullptr;
  }
  return std::make_shared<HeldFolder>(ctx.os, fd, st);
}

}  // namespace

FolderRef OpenChildFolder(Context& ctx, int parent, const char* name, const struct stat* expected) {
  return Adopt(ctx, ctx.os.OpenAt(parent, name, kFolderFlags, 0), expected);
}

FolderRef OpenFolderByPath(Context& ctx, const std::string& path) {
  return Adopt(ctx, ctx.os.OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0), nullptr);
}

Spot SpotOfPath(Context& ctx, const std::string& raw) {
  std::string path = StripTrailingSlashes(raw);
  std::string name = BaseName(path);
  std::string folder = DirName(path);
  if (name == "." || name == "..") {
    // The folder that "." or ".." stands for, named in its own parent.
    char resolved[PATH_MAX];
    // In /a/b, ".." resolves to /a, giving the name "a" in the folder "/"; the shown path stays
    // "..".
    if (ctx.os.RealPath(path.c_str(), resolved) == nullptr) return {nullptr, name, path};
    name = BaseName(resolved);
    folder = DirName(resolved);
  }
  return {OpenFolderByPath(ctx, folder), std::move(name), std::move(path)};
}

Spot SpotIn(const FolderRef& folder, const std::string& path, std::string_view name) {
  return {folder, std::string(name), JoinPath(path, name)};
}

bool IsAtOrAbove(Context& ctx, dev_t dev, ino_t ino, FolderRef folder) {
  for (int steps = 0; folder && steps < 100000; ++steps) {
    if (folder->dev() == dev && folder->ino() == ino) return true;
    FolderRef parent = OpenChildFolder(ctx, folder->fd(), "..", nullptr);
    // The root's ".." is the root itself, which ends the climb. A parent that cannot be opened
    // also gives false.
    if (!parent || (parent->dev() == folder->dev() && parent->ino() == folder->ino())) return false;
    folder = std::move(parent);
  }
  return false;
}

bool LStatAt(Context& ctx, const Spot& spot, struct stat& result) {
  return ctx.os.FstatAt(spot.dir(), spot.name.c_str(), &result, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string ShortPath(std::string_view path) {
  // 2 * 120 + 3 = 243 bytes: the two ends and the three bytes of the ellipsis in UTF-8.
  if (path.size() <= 2 * kShownEnds + 3) return std::string(path);
  std::string_view head = path.substr(0, kShownEnds);
  std::string_view tail = path.substr(path.size() - kShownEnds);
  // Cut at a slash, where one is near, and never inside a UTF-8 character.
  if (const auto slash = head.rfind('/'); slash != std::string_view::npos && slash > kShownEnds / 2)
    head = head.substr(0, slash + 1);
  if (const auto slash = tail.find('/'); slash != std::string_view::npos && slash < kShownEnds / 2)
    tail = tail.substr(slash);
  while (!head.empty() && (static_cast<unsigned char>(head.back()) & 0xC0u) == 0x80u) head.remove_suffix(1);
  // With the continuation bytes gone, their lead byte is last and must go too; a multi-byte
  // character at the cut is dropped whole, even if it was complete.
  if (!head.empty() && static_cast<unsigned char>(head.back()) >= 0xC0u) head.remove_suffix(1);
  while (!tail.empty() && (static_cast<unsigned char>(tail.front()) & 0xC0u) == 0x80u) tail.remove_prefix(1);
  std::string shown(head);
  shown += "…";
  shown += tail;
  return shown;
}

void FolderChain::Push(FolderRef folder) {
  links_.push_back({folder, folder, folder->dev(), folder->ino()});
  if (links_.size() > kHeldFolders) {
    // Going straight down, the 17th push gives up link 0 and the 18th link 1. The weak reference
    // stays, so a folder still held elsewhere, as by a batch, need not be opened again.
    Link& far = links_[links_.size() - kHeldFolders - 1];
    far.folder.reset();
  }
}

// The chain must not be empty. The child is taken out first, because its parent may have to be
// reached through it.
bool FolderChain::Pop(FolderRef& popped) {
  popped = std::move(links_.back().folder);
  if (!popped) popped = links_.back().held.lock();
  links_.pop_back();
  if (!popped) {  // given up and not opened again: its parent cannot be reached from it
    errno = kFolderChanged;
    return links_.empty();
  }
  if (links_.empty() || links_.back().folder) return true;
  Link& parent = links_.back();
  parent.folder = parent.held.lock();
  if (parent.folder) return true;
  struct stat expected {};
  expected.st_dev = parent.dev;
  expected.st_ino = parent.ino;
  // Fails when the child was moved elsewhere meanwhile, as its ".." then leads to another folder.
  parent.folder = OpenChildFolder(ctx_, popped->fd(), "..", &expected);
  if (!parent.folder) return false;
  parent.held = parent.folder;
  return true;
}

}  // namespace quillon::platform::fileop
