#include "small_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "anonymous_files.h"
#include "descriptor.h"
#include "interrupted.h"
#include "quillon/platform/file_system_calls.h"
#include "temporary_names.h"

namespace quillon::platform::detail {

namespace {

int WriteAll(FileSystemCalls& os, int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = os.Write(fd, data.data(), data.size());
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
  FileSystemCalls& os = CurrentFileSystemCalls();
  Descriptor fd(os, RetryInterrupted([&] {
                  return os.OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
                }));
  if (!fd.valid()) return errno;
  struct stat st {};
  if (os.Fstat(fd.get(), &st) != 0) return errno;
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
    const ssize_t n = os.Read(fd.get(), buffer, sizeof buffer);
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
  FileSystemCalls& os = CurrentFileSystemCalls();
  struct stat st {};
  if (os.FstatAt(AT_FDCWD, path.c_str(), &st, 0) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (const int e = MakeFolders(path.substr(0, slash), mode)) return e;
  }
  if (os.MkdirAt(AT_FDCWD, path.c_str(), mode) != 0 && errno != EEXIST) return errno;
  return 0;
}

namespace {

TemporaryNames& Names() {
  static TemporaryNames names;
  return names;
}

// Removes what writers killed part way left in the folder open as `dir`.
void RemoveLeftovers(FileSystemCalls& os, int dir) {
  ForEachLeftover(os, dir, [&](const std::string& name, const struct stat& st) {
    if (!S_ISDIR(st.st_mode)) os.UnlinkAt(dir, name.c_str(), 0);
  });
}

// Puts the complete file open as `fd` (anonymous when `temp` is empty, else named `temp`)
// in place as `name` in the folder open as `dir`, replacing what is there.

int PlaceFile(FileSystemCalls& os, int dir, int fd, const std::string& temp, const std::string& name) {
  if (temp.empty()) {
    thread_local bool by_descriptor_refused = false;
    // A free name takes the file in one step.
    const int e = LinkAnonymousFile(os, fd, dir, name.c_str(), by_descriptor_refused);
    if (e != EEXIST) return e;
    // Only a rename replaces in one step, and only a named file can be renamed.
    int link_error = 0;
    const std::string named = Names().MakeUnder(name, [&](const std::string& candidate) {
      link_error = LinkAnonymousFile(os, fd, dir, candidate.c_str(), by_descriptor_refused);
      errno = link_error;
      return link_error == 0 ? 0 : -1;
    });
    if (named.empty()) return link_error != 0 ? link_error : EEXIST;
    return PlaceFile(os, dir, -1, named, name);
  }
  if (os.RenameAt(dir, temp.c_str(), dir, name.c_str(), 0) == 0) return 0;
  const int e = errno;
  os.UnlinkAt(dir, temp.c_str(), 0);
  return e;
}

}  // namespace

int WriteFileReplacing(const std::string& folder, const std::string& name, std::string_view content,
                       mode_t mode) {
  FileSystemCalls& os = CurrentFileSystemCalls();
  Descriptor dir(os, RetryInterrupted([&] {
                   return os.OpenAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
                 }));
  if (!dir.valid()) return errno;
  RemoveLeftovers(os, dir.get());
  // Written without a name, so that a failure or a kill leaves nothing; where the file
  // system has no anonymous files, under a hidden temporary name that does not end in
  // ".desktop" or ".service", so that nothing reads it as an entry or a unit meanwhile.
  std::string temp;
  int raw = OpenAnonymousFile(os, dir.get(), 0600);
  if (raw < 0 && errno == EOPNOTSUPP) {
    temp = Names().MakeUnder(name, [&](const std::string& candidate) {
      return raw = os.OpenAt(dir.get(), candidate.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (temp.empty()) raw = -1;
  }
  if (raw < 0) return errno;
  Descriptor fd(os, raw);
  int e = WriteAll(os, fd.get(), content);
  if (e == 0 && os.Fchmod(fd.get(), mode) != 0) e = errno;
  if (e == 0 && os.Fsync(fd.get()) != 0) e = errno;
  if (e == 0)
    e = PlaceFile(os, dir.get(), fd.get(), temp, name);
  else if (!temp.empty())
    os.UnlinkAt(dir.get(), temp.c_str(), 0);
  return e;
}

int SymlinkReplacing(const std::string& folder, const std::string& name, const std::string& target) {
  FileSystemCalls& os = CurrentFileSystemCalls();
  Descriptor dir(os, RetryInterrupted([&] {
                   return os.OpenAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
                 }));
  if (!dir.valid()) return errno;
  RemoveLeftovers(os, dir.get());
  // A free name takes the link in one step; otherwise a rename replaces what is there.
  if (os.SymlinkAt(target.c_str(), dir.get(), name.c_str()) == 0) return 0;
  if (errno != EEXIST) return errno;
  const std::string temp = Names().MakeUnder(name, [&](const std::string& candidate) {
    return os.SymlinkAt(target.c_str(), dir.get(), candidate.c_str());
  });
  if (temp.empty()) return errno;
  return PlaceFile(os, dir.get(), -1, temp, name);
}

}  // namespace quillon::platform::detail
