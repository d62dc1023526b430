// System calls that fail on demand, for tests of whatever stands on the system-call seam:
// a rule names a kind of call, the path it concerns (the end of it) and the errno it
// fails with, once or every time. Everything else is the system's own call.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/platform/file_system_calls.h"

namespace quillon::test {

class InjectedFaults : public platform::FileSystemCalls {
 public:
  enum class Call { kOpen, kListing, kExamine, kRead, kWrite, kSync, kRename, kClose, kRemove };

  struct Rule {
    Call call;
    int error;
    std::string path_end;  // the path concerned ends with this ("" matches every path)
    int times = 1;         // how many matching calls fail; negative: every one
  };

  void Fail(Call call, int error, std::string path_end = {}, int times = 1) {
    rules_.push_back(Rule{call, error, std::move(path_end), times});
  }
  // How many calls failed by a rule.
  int Injected() {
    const std::lock_guard<std::mutex> hold(lock_);
    return injected_;
  }

  int OpenAt(int dir_fd, const char* path, int flags, mode_t mode) override {
    if (Trip(Call::kOpen, PathAt(dir_fd, path))) return -1;
    return FileSystemCalls::OpenAt(dir_fd, path, flags, mode);
  }
  int OpenAt2(int dir_fd, const char* path, const struct open_how* how, size_t size) override {
    if (Trip(Call::kOpen, PathAt(dir_fd, path))) return -1;
    return FileSystemCalls::OpenAt2(dir_fd, path, how, size);
  }
  ssize_t GetDents64(int fd, void* buffer, size_t size) override {
    if (Trip(Call::kListing, PathOf(fd))) return -1;
    return FileSystemCalls::GetDents64(fd, buffer, size);
  }
  int Statx(int dir_fd, const char* path, int flags, unsigned mask, struct statx* result) override {
    if (Trip(Call::kExamine, PathAt(dir_fd, path))) return -1;
    return FileSystemCalls::Statx(dir_fd, path, flags, mask, result);
  }
  int FstatAt(int dir_fd, const char* path, struct stat* result, int flags) override {
    if (Trip(Call::kExamine, PathAt(dir_fd, path))) return -1;
    return FileSystemCalls::FstatAt(dir_fd, path, result, flags);
  }
  int Fstat(int fd, struct stat* result) override {
    if (Trip(Call::kExamine, PathOf(fd))) return -1;
    return FileSystemCalls::Fstat(fd, result);
  }
  ssize_t Read(int fd, void* buffer, size_t count) override {
    if (Trip(Call::kRead, PathOf(fd))) return -1;
    return FileSystemCalls::Read(fd, buffer, count);
  }
  ssize_t Pread(int fd, void* buffer, size_t count, off_t offset) override {
    if (Trip(Call::kRead, PathOf(fd))) return -1;
    return FileSystemCalls::Pread(fd, buffer, count, offset);
  }
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    if (Trip(Call::kWrite, PathOf(fd))) return -1;
    return FileSystemCalls::Write(fd, buffer, count);
  }
  int Fsync(int fd) override {
    if (Trip(Call::kSync, PathOf(fd))) return -1;
    return FileSystemCalls::Fsync(fd);
  }
  int RenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
               unsigned flags) override {
    if (Trip(Call::kRename, PathAt(new_dir_fd, new_path))) return -1;
    return FileSystemCalls::RenameAt(old_dir_fd, old_path, new_dir_fd, new_path, flags);
  }
  int UnlinkAt(int dir_fd, const char* path, int flags) override {
    if (Trip(Call::kRemove, PathAt(dir_fd, path))) return -1;
    return FileSystemCalls::UnlinkAt(dir_fd, path, flags);
  }
  // As on Linux, the descriptor is gone even when close reports a failure.
  int Close(int fd) override {
    const bool fail = Trip(Call::kClose, PathOf(fd));
    const int error = errno;
    const int result = FileSystemCalls::Close(fd);
    if (!fail) return result;
    errno = error;
    return -1;
  }

  // The path of an open descriptor, as the kernel names it.
  static std::string PathOf(int fd) {
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
  }

  // How many descriptors the process has open.
  static int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
      while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.') ++count;
      ::closedir(dir);
    }
    return count - 1;  // the listing's own
  }

 private:
  static std::string PathAt(int dir_fd, const char* path) {
    if (path[0] == '/' || dir_fd == AT_FDCWD) return path;
    return PathOf(dir_fd) + "/" + path;
  }

  // Calls may come from several threads at once (a file read in chunks).
  bool Trip(Call call, std::string_view path) {
    const std::lock_guard<std::mutex> hold(lock_);
    for (Rule& rule : rules_) {
      if (rule.call != call || rule.times == 0 || !path.ends_with(rule.path_end)) continue;
      if (rule.times > 0) --rule.times;
      ++injected_;
      errno = rule.error;
      return true;
    }
    return false;
  }

  std::mutex lock_;  // guards rules_ and injected_
  std::vector<Rule> rules_;
  int injected_ = 0;
};

}  // namespace quillon::test
