// The one way into the operating system: every system call the platform layer makes goes
// through FileSystemCalls, so that a test can make any of them fail (ENOSPC half way
// through a write, EIO on a read, EMFILE on an open) and check what the code above leaves
// behind. Nothing above the platform layer calls the system itself.
//
// Every call has the contract of the POSIX call it is named after: it returns what that
// call returns (-1, or null for a call that gives a pointer, on failure) and leaves the
// reason in errno. That is the platform's one error convention; posix_fadvise alone returns
// its error number, as its own contract says. No call retries on EINTR: the caller decides.
//
// The base class makes the calls as the system does; a fake derives from it and overrides
// only the calls it wants to fail. Which system the base class calls is chosen when the
// pack is built (platform/backend/<system>/), never in the code that uses it.
#pragma once

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>

#include "quillon/platform/replaceable_service.h"
#include "quillon/platform_export.h"

struct open_how;
struct winsize;

namespace quillon::platform {

class QUILLON_PLATFORM_EXPORT FileSystemCalls {
 public:
  virtual ~FileSystemCalls() = default;

  virtual int OpenAt(int dir_fd, const char* path, int flags, mode_t mode);
  // openat2(2); fails with ENOSYS on kernels before 5.6.
  virtual int OpenAt2(int dir_fd, const char* path, const struct open_how* how, size_t size);
  virtual int Close(int fd);
  virtual ssize_t Read(int fd, void* buffer, size_t count);
  virtual ssize_t Pread(int fd, void* buffer, size_t count, off_t offset);
  // posix_fadvise(2): returns 0 or the error number (errno is left alone).
  virtual int PosixFadvise(int fd, off_t offset, off_t length, int advice);
  virtual ssize_t Write(int fd, const void* buffer, size_t count);
  // lseek(2), SEEK_DATA and SEEK_HOLE included.
  virtual off_t Lseek(int fd, off_t offset, int whence);
  virtual int Ftruncate(int fd, off_t length);
  // copy_file_range(2) from the current offsets of both descriptors.
  virtual ssize_t CopyFileRange(int in_fd, int out_fd, size_t count);
  // The FICLONE ioctl: makes out_fd share all of in_fd's data blocks.
  virtual int CloneFile(int out_fd, int in_fd);
  virtual int Fsync(int fd);
  // syncfs(2): everything written to the file system that holds fd reaches the disk.
  virtual int Syncfs(int fd);
  virtual int Fstat(int fd, struct stat* result);
  virtual int FstatAt(int dir_fd, const char* path, struct stat* result, int flags);
  virtual int Statx(int dir_fd, const char* path, int flags, unsigned mask, struct statx* result);
  virtual int Fchmod(int fd, mode_t mode);
  virtual int FchmodAt(int dir_fd, const char* path, mode_t mode);
  virtual int FchownAt(int dir_fd, const char* path, uid_t owner, gid_t group, int flags);
  virtual int Futimens(int fd, const struct timespec times[2]);
  virtual int UtimensAt(int dir_fd, const char* path, const struct timespec times[2], int flags);
  virtual int MkdirAt(int dir_fd, const char* path, mode_t mode);
  virtual int MkfifoAt(int dir_fd, const char* path, mode_t mode);
  // renameat2(2); flags 0 or RENAME_NOREPLACE.
  virtual int RenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                       unsigned flags);
  virtual int UnlinkAt(int dir_fd, const char* path, int flags);
  // linkat(2).
  virtual int LinkAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path, int flags);
  virtual int SymlinkAt(const char* target, int dir_fd, const char* path);
  virtual ssize_t ReadlinkAt(int dir_fd, const char* path, char* buffer, size_t size);
  // realpath(3): the absolute path with every link, "." and ".." resolved, into `resolved`
  // (PATH_MAX bytes) or, when that is null, into memory the caller frees with free(3).
  virtual char* RealPath(const char* path, char* resolved);
  // fdopendir(3): on success the stream owns fd.
  virtual DIR* FdOpenDir(int fd);
  // readdir(3): null at the end (errno unchanged) or on failure (errno set).
  virtual struct dirent* ReadDir(DIR* dir);
  virtual int CloseDir(DIR* dir);
  // getdents64(2): the next entries of the directory open as fd; 0 at its end.
  virtual ssize_t GetDents64(int fd, void* buffer, size_t size);
  // poll(2).
  virtual int Poll(struct pollfd* fds, nfds_t count, int timeout_ms);
  // ppoll(2): poll(2) with the signal mask `mask` in force while it waits (null: unchanged).
  virtual int Ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask);
  // sigprocmask(2).
  virtual int SigProcMask(int how, const sigset_t* set, sigset_t* old);
  // isatty(3): 1 when fd is a terminal, else 0 with the reason in errno.
  virtual int IsATty(int fd);
  // The TIOCGWINSZ ioctl: the size of the terminal open as fd.
  virtual int TerminalWindowSize(int fd, struct winsize* result);
  // eventfd(2): a counter that a descriptor reads and writes.
  virtual int EventFd(unsigned initial, int flags);
  // The CDROM_DRIVE_STATUS ioctl: the state of an optical drive's tray and medium (CDS_*).
  virtual int CdromDriveStatus(int fd);
  // localtime_r(3): the local calendar fields of an instant, by the rules in force then.
  virtual struct tm* LocalTime(const time_t* instant, struct tm* result);
  // getpwuid_r(3): returns 0 or the error number (errno is left alone); `found` is null
  // when there is no such user.
  virtual int GetPwUidR(uid_t uid, struct passwd* entry, char* buffer, size_t size, struct passwd** found);
  // sched_getaffinity(2) of the calling process: the processors it may run on.
  virtual int SchedGetAffinity(size_t size, cpu_set_t* result);
  // getrlimit(2) of the calling process.
  virtual int GetRlimit(int resource, struct rlimit* limit);

  // The dynamic loader, for packages: dlopen(3), dlsym(3), dlclose(3) and dladdr(3). These
  // report failure as the loader does: a null pointer (dladdr: 0), with the reason in
  // DlError(), not in errno.
  virtual void* DlOpen(const char* path, int flags);
  virtual void* DlSym(void* handle, const char* name);
  virtual int DlClose(void* handle);
  virtual int DlAddr(const void* address, Dl_info* info);
  virtual const char* DlError();
};

// The calls as the system makes them.
QUILLON_PLATFORM_EXPORT FileSystemCalls& SystemFileSystemCalls();

// The calls in use: the system's unless a test installed a fake (replaceable_service.h).
QUILLON_PLATFORM_EXPORT FileSystemCalls& CurrentFileSystemCalls();
QUILLON_PLATFORM_EXPORT FileSystemCalls* InstallFileSystemCalls(FileSystemCalls* service);
using ScopedFileSystemCalls = ScopedService<&InstallFileSystemCalls>;

}  // namespace quillon::platform
