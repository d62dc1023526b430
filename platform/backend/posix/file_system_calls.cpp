// The system-call seam over Linux: each call is the system's own.
#include <fcntl.h>
#include <linux/cdrom.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "quillon/platform/file_system_calls.h"

#include <cstdio>
#include <cstdlib>

namespace quillon::platform {

// The mode counts only when the flags can create a file. An interrupted call returns -1 with
// EINTR; retrying is left to callers, as SeamFileInput does with RetryInterrupted.
int FileSystemCalls::OpenAt(int dir_fd, const char* path, int flags, mode_t mode) {
  return ::openat(dir_fd, path, flags, mode);
}
// Goes through syscall, whose long result is narrowed to a descriptor or -1. The size tells the
// kernel which layout of open_how the caller was built with.
int FileSystemCalls::OpenAt2(int dir_fd, const char* path, const struct open_how* how, size_t size) {
  return static_cast<int>(::syscall(SYS_openat2, dir_fd, path, how, size));
}
int FileSystemCalls::Close(int fd) {
  return ::close(fd);
}
ssize_t FileSystemCalls::Read(int fd, void* buffer, size_t count) {
  return ::read(fd, buffer, count);
}
// Leaves the descriptor's own offset alone, so it can be mixed with Read.
ssize_t FileSystemCalls::Pread(int fd, void* buffer, size_t count, off_t offset) {
  return ::pread(fd, buffer, count, offset);
}
// Unlike most calls here, returns the error number itself and does not set errno.
int FileSystemCalls::PosixFadvise(int fd, off_t offset, off_t length, int advice) {
  return ::posix_fadvise(fd, offset, length, advice);
}
ssize_t FileSystemCalls::Write(int fd, const void* buffer, size_t count) {
  return ::write(fd, buffer, count);
}
off_t FileSystemCalls::Lseek(int fd, off_t offset, int whence) {
  return ::lseek(fd, offset, whence);
}
int FileSystemCalls::Ftruncate(int fd, off_t length) {
  return ::ftruncate(fd, length);
}
// The null offsets make the kernel use and advance both descriptors' own positions. It may copy
// less than count, so callers must loop; 0 means the end of the input.
ssize_t FileSystemCalls::CopyFileRange(int in_fd, int out_fd, size_t count) {
  return ::copy_file_range(in_fd, nullptr, out_fd, nullptr, count, 0);
}
// The ioctl is made on the destination with the source as its argument, hence the output
// descriptor first. It fails where the file system cannot share blocks.
int FileSystemCalls::CloneFile(int out_fd, int in_fd) {
  return ::ioctl(out_fd, FICLONE, in_fd);
}
int FileSystemCalls::Fsync(int fd) {
  return ::fsync(fd);
}
int FileSystemCalls::Syncfs(int fd) {
  return ::syncfs(fd);
}
int FileSystemCalls::Fstat(int fd, struct stat* result) {
  return ::fstat(fd, result);
}
int FileSystemCalls::FstatAt(int dir_fd, const char* path, struct stat* result, int flags) {
  return ::fstatat(dir_fd, path, result, flags);
}
int FileSystemCalls::Statx(int dir_fd, const char* path, int flags, unsigned mask, struct statx* result) {
  return ::statx(dir_fd, path, flags, mask, result);
}
int FileSystemCalls::Fchmod(int fd, mode_t mode) {
  return ::fchmod(fd, mode);
}
// With flags 0 a symbolic link is followed, so the mode of its target changes.
int FileSystemCalls::FchmodAt(int dir_fd, const char* path, mode_t mode) {
  return ::fchmodat(dir_fd, path, mode, 0);
}
int FileSystemCalls::FchownAt(int dir_fd, const char* path, uid_t owner, gid_t group, int flags) {
  return ::fchownat(dir_fd, path, owner, group, flags);
}
int FileSystemCalls::Futimens(int fd, const struct timespec times[2]) {
  return ::futimens(fd, times);
}
int FileSystemCalls::UtimensAt(int dir_fd, const char* path, const struct timespec times[2], int flags) {
  return ::utimensat(dir_fd, path, times, flags);
}
int FileSystemCalls::MkdirAt(int dir_fd, const char* path, mode_t mode) {
  return ::mkdirat(dir_fd, path, mode);
}
int FileSystemCalls::MkfifoAt(int dir_fd, const char* path, mode_t mode) {
  return ::mkfifoat(dir_fd, path, mode);
}
// With flags 0 an existing target is replaced; RENAME_NOREPLACE makes that case fail with EEXIST.
int FileSystemCalls::RenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                              unsigned flags) {
  return ::renameat2(old_dir_fd, old_path, new_dir_fd, new_path, flags);
}
int FileSystemCalls::UnlinkAt(int dir_fd, const char* path, int flags) {
  return ::unlinkat(dir_fd, path, flags);
}
int FileSystemCalls::LinkAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                            int flags) {
  return ::linkat(old_dir_fd, old_path, new_dir_fd, new_path, flags);
}
int FileSystemCalls::SymlinkAt(const char* target, int dir_fd, const char* path) {
  return ::symlinkat(target, dir_fd, path);
}
// Writes no terminating null and cuts a long target silently. A result equal to size may therefore
// be cut, which is why SystemExecutablePath doubles its buffer and asks again.
ssize_t FileSystemCalls::ReadlinkAt(int dir_fd, const char* path, char* buffer, size_t size) {
  return ::readlinkat(dir_fd, path, buffer, size);
}
// When resolved is null the result is allocated with malloc and the caller must free it.
char* FileSystemCalls::RealPath(const char* path, char* resolved) {
  return ::realpath(path, resolved);
}
// On success the stream owns the descriptor: CloseDir closes it, and the caller must not close it
// too.
DIR* FileSystemCalls::FdOpenDir(int fd) {
  return ::fdopendir(fd);
}
// Null means either the end or an error, so a caller that must tell them apart sets errno to 0
// first.
struct dirent* FileSystemCalls::ReadDir(DIR* dir) {
  return ::readdir(dir);
}
int FileSystemCalls::CloseDir(DIR* dir) {
  return ::closedir(dir);
}

// One call fills the buffer with several records of varying length; step by d_reclen, and stop
// when it returns 0.
ssize_t FileSystemCalls::GetDents64(int fd, void* buffer, size_t size) {
  return ::getdents64(fd, buffer, size);
}
int FileSystemCalls::Poll(struct pollfd* fds, nfds_t count, int timeout_ms) {
  return ::poll(fds, count, timeout_ms);
}
// The mask is swapped in together with the start of the wait, so a signal cannot slip in between.
int FileSystemCalls::Ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout,
                           const sigset_t* mask) {
  return ::ppoll(fds, count, timeout, mask);
}
int FileSystemCalls::SigProcMask(int how, const sigset_t* set, sigset_t* old) {
  return ::sigprocmask(how, set, old);
}
// Returns 1 for a terminal and 0 otherwise, not the usual 0 for success.
int FileSystemCalls::IsATty(int fd) {
  return ::isatty(fd);
}
int FileSystemCalls::TerminalWindowSize(int fd, struct winsize* result) {
  return ::ioctl(fd, TIOCGWINSZ, result);
}
int FileSystemCalls::EventFd(unsigned initial, int flags) {
  return ::eventfd(initial, flags);
}
int FileSystemCalls::CdromDriveStatus(int fd) {
  return ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
}
struct tm* FileSystemCalls::LocalTime(const time_t* instant, struct tm* result) {
  return ::localtime_r(instant, result);
}
// Returns an error number, not -1. A result of 0 with a null *found means no such user, and the
// entry's strings point into buffer, which must outlive them.
int FileSystemCalls::GetPwUidR(uid_t uid, struct passwd* entry, char* buffer, size_t size,
                               struct passwd** found) {
  return ::getpwuid_r(uid, entry, buffer, size, found);
}
int FileSystemCalls::SchedGetAffinity(size_t size, cpu_set_t* result) {
  return ::sched_getaffinity(0, size, result);
}
int FileSystemCalls::GetRlimit(int resource, struct rlimit* limit) {
  return ::getrlimit(resource, limit);
}

// Built on first use, so the slot in current_file_system_calls.cpp can name this function as its
// default without depending on initialization order.
FileSystemCalls& SystemFileSystemCalls() {
  static FileSystemCalls calls;
  return calls;
}

void* FileSystemCalls::DlOpen(const char* path, int flags) {
  return ::dlopen(path, flags);
}
void* FileSystemCalls::DlSym(void* handle, const char* name) {
  return ::dlsym(handle, name);
}
int FileSystemCalls::DlClose(void* handle) {
  return ::dlclose(handle);
}
// Nonzero means success here and 0 failure, the reverse of DlClose.
int FileSystemCalls::DlAddr(const void* address, Dl_info* info) {
  return ::dladdr(address, info);
}
// Reading the message clears it, so a second call in a row returns null.
const char* FileSystemCalls::DlError() {
  return ::dlerror();
}

}  // namespace quillon::platform
