/*
 * Builds a scratch folder tree for tests and deletes it again. The constructor makes a root with a
 * unique name, the methods take paths relative to it (ReadPath aside) and the makers return the
 * full path of the new entry; the destructor removes the root with all it can reach. Making an
 * entry goes through Check, which throws with the system's error text, whereas removing, listing
 * and reading pass over failures without throwing. Folders on the way to an entry are not created,
 * so make them first.
 */
#include "support/temp_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quillon::test {

namespace {

// The text comes from errno, so the failed call should be the last one to have set it.
void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Tries a plain unlink first, which removes files, sockets and links; a link to a folder goes
// without its target being touched. What remains is taken as a folder, emptied by recursion and
// removed last, since a folder must be empty for that. Working from the parent's descriptor keeps
// each name short, at the price of one open descriptor per level.
void RemoveAt(int parent, const char* name) {
  if (::unlinkat(parent, name, 0) == 0) return;
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  ::fchmod(fd, 0700);  // a test may have left a folder unreadable or unwritable
  DIR* dir = ::fdopendir(fd);
  // On success the stream owns fd and closedir closes it; on failure fd is still ours to close.
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    // Following ".." would climb out of the tree and delete its surroundings, and "." would
    // recurse without end.
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      RemoveAt(::dirfd(dir), entry->d_name);
  }
  ::closedir(dir);
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

// Appends paths relative to base, each folder with a trailing slash before its contents: a folder
// a holding a file b gives "a/" and "a/b". A folder that cannot be opened adds nothing below it.
void ListInto(const std::string& base, const std::string& relative, std::vector<std::string>& out) {
  DIR* dir = ::opendir((relative.empty() ? base : base + "/" + relative).c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string child = relative.empty() ? name : relative + "/" + name;
    struct stat st {};
    // lstat does not follow links, so a link to a folder is listed as a plain entry and a loop of
    // links cannot trap the walk.
    if (::lstat((base + "/" + child).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      out.push_back(child + "/");
      ListInto(base, child, out);
    } else {
      out.push_back(child);
    }
  }
  ::closedir(dir);
}

}  // namespace

// TMPDIR counts only when it is an absolute path; unset, empty or relative, it gives way to /tmp.
std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

// A path that does not exist is passed over silently.
void RemoveAll(const std::string& path) {
  RemoveAt(AT_FDCWD, path.c_str());
}

TempTree::TempTree(const std::string& parent) {
  std::string pattern = (parent.empty() ? TempFolder() : parent) + "/quillon-test-XXXXXX";
  // mkdtemp replaces the six X in the string's own buffer, so pattern holds the real name
  // afterwards.
  Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp " + pattern);
  root_ = pattern;
}

TempTree::~TempTree() {
  RemoveAll(root_);
}

std::string TempTree::Path(const std::string& relative) const {
  return relative.empty() ? root_ : root_ + "/" + relative;
}

std::string TempTree::MakeDir(const std::string& relative, mode_t mode) const {
  const std::string path = Path(relative);
  // A folder that is already there is accepted and gets the new mode below.
  Check(::mkdir(path.c_str(), mode) == 0 || errno == EEXIST, "mkdir " + path);
  // mkdir cuts the mode by the umask: 0777 under a umask of 022 would become 0755. chmod sets it
  // in full.
  Check(::chmod(path.c_str(), mode) == 0, "chmod " + path);
  return path;
}

// Nests folders of the same name: "a/b" with 3 levels makes a/b, a/b/b and a/b/b/b and returns the
// full path of the last. The folder a must exist.
std::string TempTree::MakeDeepDir(const std::string& relative, int levels) const {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is the name.
  const std::string name = relative.substr(relative.rfind('/') + 1);
  std::string path = relative;
  MakeDir(path);
  for (int level = 1; level < levels; ++level) MakeDir(path += "/" + name);
  return Path(path);
}

// Replaces the content of an existing file. The mode is set at the end with fchmod, which the
// umask does not cut and which also reaches a file that was there before.
std::string TempTree::WriteFile(const std::string& relative, const std::string& content, mode_t mode) const {
  const std::string path = Path(relative);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Check(fd >= 0, "create " + path);
  std::size_t done = 0;
  // write may take only part of the data, so the loop goes on from what is done; empty content
  // skips it.
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    // Closed before Check throws, so that a failed write leaves no open descriptor. The result of
    // fchmod is kept until after close for the same reason.
    if (n <= 0) ::close(fd);
    Check(n > 0, "write " + path);
    done += static_cast<std::size_t>(n);
  }
  const bool moded = ::fchmod(fd, mode) == 0;
  ::close(fd);
  Check(moded, "chmod " + path);
  return path;
}

std::string TempTree::SparseFile(const std::string& relative, int64_t size) const {
  const std::string path = WriteFile(relative);
  // Extends the file without writing data; the added part reads as zeros.
  Check(::truncate(path.c_str(), size) == 0, "truncate " + path);
  return path;
}

// The target is stored as given, not resolved against the root: a relative one counts from the
// link's own folder, and it need not exist.
std::string TempTree::Symlink(const std::string& relative, const std::string& target) const {
  const std::string path = Path(relative);
  Check(::symlink(target.c_str(), path.c_str()) == 0, "symlink " + path);
  return path;
}

std::string TempTree::Fifo(const std::string& relative) const {
  const std::string path = Path(relative);
  Check(::mkfifo(path.c_str(), 0644) == 0, "mkfifo " + path);
  return path;
}

std::string TempTree::Socket(const std::string& relative) const {
  const std::string path = Path(relative);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its closing NUL: with a sun_path of 108 bytes, 107 characters
  // fit.
  if (path.size() >= sizeof(address.sun_path)) throw std::runtime_error("socket path too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  Check(fd >= 0, "socket");
  // bind creates the entry in the file system, and it stays there after the socket is closed.
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  Check(bound, "bind " + path);
  return path;
}

void TempTree::SetTimes(const std::string& relative, time_t access_seconds, long access_nanoseconds,
                        time_t write_seconds, long write_nanoseconds) const {
  const timespec times[2] = {{access_seconds, access_nanoseconds}, {write_seconds, write_nanoseconds}};
  // Sets the times of a link itself, not those of its target.
  Check(::utimensat(AT_FDCWD, Path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0, "utimensat");
}

std::string TempTree::Read(const std::string& relative) const {
  return ReadPath(Path(relative));
}

// Gives "<missing>" also for what opens but cannot be read, such as a folder; text read before a
// failure is dropped.
std::string TempTree::ReadPath(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<missing>";
  std::string text;
  char buffer[64 * 1024];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return n < 0 ? "<missing>" : text;
}

// A link whose target is gone still counts as existing.
bool TempTree::Exists(const std::string& relative) const {
  struct stat st {};
  return ::lstat(Path(relative).c_str(), &st) == 0;
}

struct stat TempTree::LStat(const std::string& relative) const {
  struct stat st {};
  Check(::lstat(Path(relative).c_str(), &st) == 0, "lstat " + Path(relative));
  return st;
}

std::vector<std::string> TempTree::List(const std::string& relative) const {
  std::vector<std::string> out;
  ListInto(root_, relative, out);
  // Makes the entries relative to the listed folder: for "a", the entry "a/b" loses 2 characters
  // and becomes "b".
  if (!relative.empty())
    for (std::string& entry : out) entry = entry.substr(relative.size() + 1);
  // readdir gives no fixed order, so sorting makes the result comparable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace quillon::test
