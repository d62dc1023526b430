// Folders held open by descriptor, so that every step below them is relative to the folder
// itself and never to a path that could be changed meanwhile (a folder swapped for a link
// is never followed). Each is opened from its parent with O_NOFOLLOW | O_DIRECTORY and
// checked to be the folder that was listed (device and inode).
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "descriptor.h"
#include "quillon/platform/file_system_calls.h"

namespace quillon::platform::fileop {

class Context;

// One open folder and the identity it had when it was opened. Shared: the walk over a tree
// gives its folders up when it goes deep, while a batch of moved sources may still need one.
class HeldFolder {
 public:
  HeldFolder(FileSystemCalls& os, int fd, const struct stat& st)
      : fd_(os, fd), dev_(st.st_dev), ino_(st.st_ino) {}

  int fd() const { return fd_.get(); }
  dev_t dev() const { return dev_; }
  ino_t ino() const { return ino_; }
  bool Is(const struct stat& st) const { return st.st_dev == dev_ && st.st_ino == ino_; }

 private:
  Descriptor fd_;
  dev_t dev_;
  ino_t ino_;
};

using FolderRef = std::shared_ptr<HeldFolder>;

// The errno of a folder that is not the one that was listed (swapped meanwhile).
inline constexpr int kFolderChanged = EAGAIN;

// Opens the folder `name` in `parent` without following a link. With `expected`, it must
// be that folder (device and inode); otherwise errno is kFolderChanged. Null with errno on
// failure.
FolderRef OpenChildFolder(Context& ctx, int parent, const char* name, const struct stat* expected);

// Opens the folder a request names by its path. Links in that path are the caller's own
// and are followed; nothing below is ever opened by path again.
FolderRef OpenFolderByPath(Context& ctx, const std::string& path);

// A name in an open folder, and the path it is shown as (for messages and records only).
struct Spot {
  FolderRef folder;
  std::string name;
  std::string path;
  int dir() const { return folder->fd(); }
};

// The spot of a path a request names: its folder opened by path, its last part as the
// name ("." and ".." resolved first). Null folder, with errno, when the folder cannot be
// opened.
Spot SpotOfPath(Context& ctx, const std::string& path);

// The spot of `name` inside the open folder `folder` shown as `path`.
Spot SpotIn(const FolderRef& folder, const std::string& path, std::string_view name);

// Whether the folder `dev`/`ino` is `folder` or one above it, told by identity as ".."
// leads up from it, so that a folder reached through a bind mount or a link is known as
// well as one named by its plain path.
bool IsAtOrAbove(Context& ctx, dev_t dev, ino_t ino, FolderRef folder);

// lstat of a spot.
bool LStatAt(Context& ctx, const Spot& spot, struct stat& result);

// A path cut in the middle when it is long ("/a/b/…/y/z"), for a message that must stay
// readable however deep the tree.
std::string ShortPath(std::string_view path);

// A chain of nested folders, from a root down to the folder at work, each opened from the
// one above it. Only the deepest few stay open, so the number of descriptors is bounded
// whatever the depth; one given up is opened again from its child through "..", and
// checked to be the folder it was, as fts does.
class FolderChain {
 public:
  explicit FolderChain(Context& ctx) : ctx_(ctx) {}
  void Push(FolderRef folder);
  // Drops the deepest folder (into `popped`); the one above it is open again afterwards.
  // False, with errno (kFolderChanged), when that one is no longer the folder it was.
  bool Pop(FolderRef& popped);
  const FolderRef& Top() const { return links_.back().folder; }
  bool empty() const { return links_.empty(); }
  std::size_t size() const { return links_.size(); }

 private:
  struct Link {
    FolderRef folder;                // null while given up
    std::weak_ptr<HeldFolder> held;  // still open elsewhere, perhaps
    dev_t dev;
    ino_t ino;
  };
  Context& ctx_;
  std::vector<Link> links_;
};

}  // namespace quillon::platform::fileop
