// A directory tree in a fresh temporary folder, removed with everything in it at the end.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace quillon::test {

class TempTree {
 public:
  TempTree() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quillon-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~TempTree() { RemoveAll(root_); }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The root folder, without a trailing "/".
  const std::string& Root() const { return root_; }
  // The absolute path of `relative` below the root.
  std::string Path(const std::string& relative) const {
    return relative.empty() ? root_ : root_ + "/" + relative;
  }

  std::string Dir(const std::string& relative, mode_t mode = 0755) const {
    const std::string path = Path(relative);
    Check(::mkdir(path.c_str(), mode) == 0 || errno == EEXIST, "mkdir " + path);
    return path;
  }
  std::string File(const std::string& relative, const std::string& content = "", mode_t mode = 0644) const {
    const std::string path = Path(relative);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    Check(fd >= 0, "create " + path);
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    Check(written, "write " + path);
    ::chmod(path.c_str(), mode);
    return path;
  }
  // A file of `size` bytes that holds no data (a hole from start to end).
  std::string SparseFile(const std::string& relative, off_t size) const {
    const std::string path = File(relative);
    Check(::truncate(path.c_str(), size) == 0, "truncate " + path);
    return path;
  }
  std::string Symlink(const std::string& relative, const std::string& target) const {
    const std::string path = Path(relative);
    Check(::symlink(target.c_str(), path.c_str()) == 0, "symlink " + path);
    return path;
  }
  std::string Fifo(const std::string& relative) const {
    const std::string path = Path(relative);
    Check(::mkfifo(path.c_str(), 0644) == 0, "mkfifo " + path);
    return path;
  }
  // A bound (and closed) UNIX socket; the socket file stays.
  std::string Socket(const std::string& relative) const {
    const std::string path = Path(relative);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    Check(path.size() < sizeof(address.sun_path), "socket path too long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Check(fd >= 0, "socket");
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    Check(bound, "bind " + path);
    return path;
  }
  // Sets the access and modification times (seconds and nanoseconds since 1970, UTC).
  void SetTimes(const std::string& relative, time_t accessSeconds, long accessNanoseconds,
                time_t writeSeconds, long writeNanoseconds) const {
    const timespec times[2] = {{accessSeconds, accessNanoseconds}, {writeSeconds, writeNanoseconds}};
    Check(::utimensat(AT_FDCWD, Path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0, "utimensat");
  }

 private:
  static void Check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what + ": " + std::strerror(errno));
  }
  // Removes a tree of any depth: relative to directory descriptors, never by long paths.
  static void RemoveAt(int parent, const char* name) {
    if (::unlinkat(parent, name, 0) == 0) return;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    ::fchmod(fd, 0700);
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      return;
    }
    while (const dirent* entry = ::readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        RemoveAt(::dirfd(dir), entry->d_name);
    }
    ::closedir(dir);
    ::unlinkat(parent, name, AT_REMOVEDIR);
  }
  static void RemoveAll(const std::string& path) { RemoveAt(AT_FDCWD, path.c_str()); }

  std::string root_;
};

}  // namespace quillon::test
