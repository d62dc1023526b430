// IFileInput over Win32: CreateFileW with the sequential-scan hint, and reads at positions the
// input keeps itself (ReadFile with an OVERLAPPED offset), so that ReadAt from several threads
// never moves where Read goes on. Bytes are read as they are: there is no text mode here.
// The system's error code (GetLastError) is left in errno.
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <mutex>
#include <vector>

#include "quillon/platform/file_input.h"
#include "quillon/rtl/wide_text.h"

namespace quillon::platform {
namespace {

int Fail(DWORD error) {
  errno = static_cast<int>(error);
  return -1;
}

class Win32FileInput final : public IFileInput {
 public:
  int Open(const std::string& path) override {
    const HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return -1;
    return Keep(file);
  }

  int OpenRegular(const std::string& path) override {
    const HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return -1;
    // What was opened decides, not what the path named a moment before: a folder, a device
    // ("NUL", "COM1") or a pipe is closed again unread.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || GetFileInformationByHandle(file, &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      CloseHandle(file);
      return kNotRegularFile;
    }
    return Keep(file);
  }

  std::ptrdiff_t Read(int handle, void* buffer, size_t size) override {
    HANDLE file = INVALID_HANDLE_VALUE;
    int64_t position = 0;
    if (!Find(handle, file, position)) return Fail(ERROR_INVALID_HANDLE);
    const std::ptrdiff_t got = ReadAtPosition(file, buffer, size, position);
    if (got > 0) Advance(handle, got);
    return got;
  }

  int64_t RegularFileSize(int handle) override {
    HANDLE file = INVALID_HANDLE_VALUE;
    int64_t position = 0;
    if (!Find(handle, file, position)) return Fail(ERROR_INVALID_HANDLE);
    if (GetFileType(file) != FILE_TYPE_DISK) {
      errno = ESPIPE;
      return -1;
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) == 0) return Fail(GetLastError());
    return size.QuadPart;
  }

  std::ptrdiff_t ReadAt(int handle, void* buffer, size_t size, int64_t offset) override {
    HANDLE file = INVALID_HANDLE_VALUE;
    int64_t position = 0;
    if (!Find(handle, file, position)) return Fail(ERROR_INVALID_HANDLE);
    if (offset < 0) return Fail(ERROR_NEGATIVE_SEEK);
    return ReadAtPosition(file, buffer, size, offset);
  }

  int Close(int handle) override {
    HANDLE file = INVALID_HANDLE_VALUE;
    {
      std::lock_guard lock(mutex_);
      if (handle < 0 || static_cast<size_t>(handle) >= files_.size() ||
          files_[handle].file == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
      file = files_[handle].file;
      files_[handle] = {};
    }
    return CloseHandle(file) != 0 ? 0 : Fail(GetLastError());
  }

 private:
  struct OpenFile {
    HANDLE file = INVALID_HANDLE_VALUE;
    int64_t position = 0;  // where the next Read begins
  };

  static HANDLE OpenForReading(const std::string& path) {
    std::wstring wide;
    if (path.empty()) {
      Fail(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    if (!rtl::WideFromUtf8(path, wide)) {
      Fail(ERROR_INVALID_NAME);
      return INVALID_HANDLE_VALUE;
    }
    // Others may go on reading, writing and even removing the file meanwhile, as with a POSIX
    // descriptor; the file is read once from start to end.
    const HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail(GetLastError());
    return file;
  }

  static std::ptrdiff_t ReadAtPosition(HANDLE file, void* buffer, size_t size, int64_t offset) {
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    DWORD got = 0;
    if (ReadFile(file, buffer, wanted, &got, &at) == 0) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;  // past the end
      return Fail(error);
    }
    return static_cast<std::ptrdiff_t>(got);
  }

  int Keep(HANDLE file) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < files_.size(); ++i)
      if (files_[i].file == INVALID_HANDLE_VALUE) {
        files_[i] = {file, 0};
        return static_cast<int>(i);
      }
    if (files_.size() >= INT_MAX) {
      CloseHandle(file);
      return Fail(ERROR_TOO_MANY_OPEN_FILES);
    }
    files_.push_back({file, 0});
    return static_cast<int>(files_.size() - 1);
  }

  bool Find(int handle, HANDLE& file, int64_t& position) {
    std::lock_guard lock(mutex_);
    if (handle < 0 || static_cast<size_t>(handle) >= files_.size()) return false;
    file = files_[handle].file;
    position = files_[handle].position;
    return file != INVALID_HANDLE_VALUE;
  }

  void Advance(int handle, std::ptrdiff_t count) {
    std::lock_guard lock(mutex_);
    if (handle >= 0 && static_cast<size_t>(handle) < files_.size()) files_[handle].position += count;
  }

  std::mutex mutex_;
  std::vector<OpenFile> files_;
};

}  // namespace

IFileInput& SystemFileInput() {
  static Win32FileInput input;
  return input;
}

}  // namespace quillon::platform
