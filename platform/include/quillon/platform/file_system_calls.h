// The operating-system calls that the file-operation engine makes, behind one seam, so
// that a test can make any of them fail (ENOSPC half way through a write, EIO on a
// read) and check what the engine leaves behind.
//
// Every call has the contract of the POSIX call it is named after: it returns what that
// call returns (-1 on failure) and leaves the reason in errno.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>

namespace quillon::platform {

class FileSystemCalls {
 public:
  virtual ~FileSystemCalls() = default;

  virtual int OpenAt(int dir_fd, const char* path, int flags, mode_t mode);
  virtual int Close(int fd);
  virtual ssize_t Read(int fd, void* buffer, size_t count);
  virtual ssize_t Write(int fd, const void* buffer, size_t count);
  // copy_file_range(2) from the current offsets of both descriptors.
  virtual ssize_t CopyFileRange(int in_fd, int out_fd, size_t count);
  // The FICLONE ioctl: makes out_fd share all of in_fd's data blocks.
  virtual int CloneFile(int out_fd, int in_fd);
  virtual int Fsync(int fd);
  // syncfs(2): everything written to the file system that holds fd reaches the disk.
  virtual int Syncfs(int fd);
  virtual int Fstat(int fd, struct stat* result);
  virtual int FstatAt(int dir_fd, const char* path, struct stat* result, int flags);
  virtual int Fchmod(int fd, mode_t mode);
  virtual int FchmodAt(int dir_fd, const char* path, mode_t mode);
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
  // fdopendir(3): on success the stream owns fd.
  virtual DIR* FdOpenDir(int fd);
  // readdir(3): null at the end (errno unchanged) or on failure (errno set).
  virtual struct dirent* ReadDir(DIR* dir);
  virtual int CloseDir(DIR* dir);
};

// The calls as the system makes them.
FileSystemCalls& SystemFileSystemCalls();

}  // namespace quillon::platform
