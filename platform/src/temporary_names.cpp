#include "temporary_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <dirent.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "descriptor.h"
#include "quillon/platform/file_system_calls.h"

namespace quillon::platform {

namespace {

constexpr std::size_t kNameMax = 255;
constexpr std::string_view kMarker = ".~qop-";

// Reads the number at the front of `text` and drops it; false when there is none.
bool TakeNumber(std::string_view& text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

}  // namespace

bool ProcessStartTime(long pid, std::uint64_t& start) {
  if (pid <= 0) return false;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FileSystemCalls& os = CurrentFileSystemCalls();
  const Descriptor fd(os, os.OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC, 0));
  if (!fd.valid()) return false;
  char buffer[1024];
  const ssize_t n = os.Read(fd.get(), buffer, sizeof buffer - 1);
  if (n == 0) errno = EIO;
  if (n <= 0) return false;
  std::string_view text(buffer, static_cast<std::size_t>(n));
  // The command name, in parentheses, may itself hold spaces and parentheses.
  const auto close = text.rfind(')');
  errno = EIO;
  if (close == std::string_view::npos) return false;
  text.remove_prefix(close + 1);
  // After the name: the state is field 3, the start time field 22.
  for (int field = 3; field < 22; ++field) {
    const auto space = text.find(' ', 1);
    if (space == std::string_view::npos) return false;
    text.remove_prefix(space);
  }
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return TakeNumber(text, start);
}

namespace {

// This process's id and start time, read again in a child made by fork.
struct ThisProcess {
  long pid = 0;
  std::uint64_t start = 0;
};

ThisProcess CurrentProcess() {
  thread_local ThisProcess known;
  const long pid = static_cast<long>(::getpid());
  if (known.pid != pid) {
    known.pid = pid;
    known.start = 0;
    ProcessStartTime(pid, known.start);
  }
  return known;
}

}  // namespace

std::string TemporaryNames::Next(std::string_view base) {
  const ThisProcess self = CurrentProcess();
  char suffix[80];
  std::snprintf(suffix, sizeof suffix, "%.*s%ld-%llu-%llu", static_cast<int>(kMarker.size()), kMarker.data(),
                self.pid, static_cast<unsigned long long>(self.start),
                static_cast<unsigned long long>(++counter_));
  const std::size_t room = kNameMax - 1 - std::char_traits<char>::length(suffix);
  if (base.size() > room) base = base.substr(0, room);
  std::string name = ".";
  name += base;
  name += suffix;
  return name;
}

bool ParseTemporaryName(std::string_view name, TemporaryOwner& owner) {
  if (name.empty() || name.front() != '.') return false;
  const auto marker = name.rfind(kMarker);
  if (marker == std::string_view::npos) return false;
  std::string_view rest = name.substr(marker + kMarker.size());
  std::uint64_t pid = 0;
  std::uint64_t start = 0;
  std::uint64_t counter = 0;
  if (!TakeNumber(rest, pid) || rest.empty() || rest.front() != '-') return false;
  rest.remove_prefix(1);
  if (!TakeNumber(rest, start)) return false;
  owner.start_known = !rest.empty();
  if (owner.start_known) {
    if (rest.front() != '-') return false;
    rest.remove_prefix(1);
    if (!TakeNumber(rest, counter) || !rest.empty()) return false;
  }
  owner.pid = static_cast<long>(pid);
  // The earlier form's second number is its counter.
  owner.start = owner.start_known ? start : 0;
  return owner.pid > 0 && pid <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
}

bool OwnerEnded(const TemporaryOwner& owner) {
  std::uint64_t start = 0;
  // Only "no such process" proves it; a /proc that cannot be read proves nothing.
  if (!ProcessStartTime(owner.pid, start)) return errno == ENOENT || errno == ESRCH;
  return owner.start_known && start != owner.start;
}

namespace {

// Whether only this user (and root) can rename this user's entries in the folder `folder`:
// one that others may write without the sticky bit lets them give a file or tree of ours a
// temporary's name, which then proves nothing about who wrote it. The group bits hold an
// access list's mask, so a named user's or group's write shows there too.
bool OthersCannotRename(const struct stat& folder, uid_t self) {
  if (folder.st_uid != self && folder.st_uid != 0) return false;
  return (folder.st_mode & S_ISVTX) != 0 || (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

void ForEachLeftover(FileSystemCalls& os, int dir_fd,
                     const std::function<void(const std::string& name, const struct stat& st)>& found) {
  const uid_t self = ::geteuid();
  struct stat folder;
  if (os.Fstat(dir_fd, &folder) != 0 || !OthersCannotRename(folder, self)) return;
  const int fd = os.OpenAt(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  DIR* dir = os.FdOpenDir(fd);
  if (dir == nullptr) {
    os.Close(fd);
    return;
  }
  std::vector<std::string> names;
  while (const struct dirent* entry = os.ReadDir(dir)) {
    if (std::strstr(entry->d_name, kMarker.data()) != nullptr) names.emplace_back(entry->d_name);
  }
  for (const std::string& name : names) {
    TemporaryOwner owner;
    struct stat st;
    if (!ParseTemporaryName(name, owner) ||
        os.FstatAt(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != self ||
        !OwnerEnded(owner))
      continue;
    found(name, st);
  }
  os.CloseDir(dir);
}

}  // namespace quillon::platform
