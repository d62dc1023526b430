#include "small_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

namespace quillon::platform::detail {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace

int ReadSmallFile(const std::string& path, size_t max_size, std::string& text, FileKind& kind) {
  text.clear();
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return errno;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) {
    kind = FileKind::Other;
    return 0;
  }
  if (static_cast<unsigned long long>(st.st_size) > max_size) {
    kind = FileKind::TooLarge;
    return 0;
  }
  kind = FileKind::Regular;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // The file grew while it was read.
    if (text.size() > max_size) {
      kind = FileKind::TooLarge;
      text.clear();
      break;
    }
  }
  return 0;
}

int MakeFolders(const std::string& path, mode_t mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (const int e = MakeFolders(path.substr(0, slash), mode)) return e;
  }
  if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return errno;
  return 0;
}

int WriteFileReplacing(const std::string& folder, const std::string& name, std::string_view content,
                       mode_t mode) {
  // The temporary name does not end in ".desktop" or ".service", so nothing reads it as an
  // entry or a unit while it is being written.
  std::string temp = folder + "/.quillon-XXXXXX";
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return errno;
  int e = WriteAll(fd.get(), content);
  if (e == 0 && ::fchmod(fd.get(), mode) != 0) e = errno;
  if (e == 0 && ::fsync(fd.get()) != 0) e = errno;
  if (e == 0 && ::close(fd.release()) != 0) e = errno;
  if (e == 0 && ::rename(temp.c_str(), (folder + "/" + name).c_str()) != 0) e = errno;
  if (e != 0) ::unlink(temp.c_str());
  return e;
}

int SymlinkReplacing(const std::string& folder, const std::string& name, const std::string& target) {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = folder + "/.quillon-link-" + std::to_string(random());
    if (::symlink(target.c_str(), temp.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (::rename(temp.c_str(), (folder + "/" + name).c_str()) != 0) {
      const int e = errno;
      ::unlink(temp.c_str());
      return e;
    }
    return 0;
  }
  return EEXIST;
}

}  // namespace quillon::platform::detail
