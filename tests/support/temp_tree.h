// A directory tree in a fresh temporary folder, removed with everything in it at the end.
// Paths are given relative to the tree's root, with "/" between folders on every system; every
// maker returns the absolute path it made, in the system's own form ("\" on Windows). On
// Windows, modes are not applied (beyond the owner's write bit, which becomes the read-only
// attribute), and links, FIFOs and sockets cannot be made (the makers throw).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillon::test {

// The folder for temporary files: $TMPDIR when it names an absolute path, else /tmp (on
// Windows, what GetTempPathW gives).
std::string TempFolder();

// Removes a tree of any depth for good, relative to folder descriptors; links are not followed.
void RemoveAll(const std::string& path);

class TempTree {
 public:
  // A fresh folder in `parent` (empty: TempFolder()).
  explicit TempTree(const std::string& parent = {});
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The root folder, without a trailing delimiter.
  const std::string& Root() const { return root_; }
  // The absolute path of `relative` below the root (the root itself when empty).
  std::string Path(const std::string& relative) const;

  // A folder with exactly `mode` (whatever the umask); one that exists already gets the mode.
  std::string MakeDir(const std::string& relative, mode_t mode = 0755) const;
  // A folder at `relative` (which must not exist yet) holding `levels` - 1 folders of its own
  // name, each in the one before (d, d/d, d/d/d, ...); returns the deepest one's path. Cheap
  // at any depth, where making each level by its path would be slow on Windows.
  std::string MakeDeepDir(const std::string& relative, int levels) const;
  // A file holding `content`, with exactly `mode`; an existing one is replaced.
  std::string WriteFile(const std::string& relative, const std::string& content = "",
                        mode_t mode = 0644) const;
  // A file of `size` bytes that holds no data (a hole from start to end).
  std::string SparseFile(const std::string& relative, int64_t size) const;
  // A symbolic link at `relative` that points to `target`.
  std::string Symlink(const std::string& relative, const std::string& target) const;
  std::string Fifo(const std::string& relative) const;
  // A bound (and closed) UNIX socket; the socket file stays.
  std::string Socket(const std::string& relative) const;
  // Sets the access and modification times (seconds and nanoseconds since 1970, UTC) of the
  // entry itself, not of what a link points to.
  void SetTimes(const std::string& relative, time_t access_seconds, long access_nanoseconds,
                time_t write_seconds, long write_nanoseconds) const;

  // The contents of a file below the root; "<missing>" when it cannot be read.
  std::string Read(const std::string& relative) const;
  // The same for any path.
  static std::string ReadPath(const std::string& path);
  bool Exists(const std::string& relative) const;
  struct stat LStat(const std::string& relative) const;
  // Every path below `relative` (folders end in "/"), relative to it with "/" between folders,
  // sorted.
  std::vector<std::string> List(const std::string& relative = {}) const;

 private:
  std::string root_;
};

}  // namespace quillon::test
