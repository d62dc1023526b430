// The Win32 file system: FindFirstFileExW listings of folders that this process holds open.
//
// Windows has no openat: a folder is listed by name. What keeps a name meaning the folder that
// was checked is a handle on it, opened with FILE_FLAG_OPEN_REPARSE_POINT (so a link or junction
// is opened itself, seen for what it is and refused) and without FILE_SHARE_DELETE (so nobody
// can rename, remove or replace that folder while the handle is held; Windows keeps the folders
// above it too, wine only the folder itself). Each reader holds such a handle on its folder; a
// child is opened below its pinned parent the same way before it is listed. Paths are absolute
// and given with the "\\?\" prefix, so that depth is not limited by MAX_PATH and no name is
// rewritten (a trailing dot or blank stays).
//
// The system's error code (GetLastError) is left in errno, as the platform reports failures
// on Windows.
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "quillon/platform/directory.h"
#include "quillon/rtl/wide_text.h"

namespace quillon::platform {

namespace {

constexpr DWORD kDirectoryAttribute = 0x10;
constexpr DWORD kReparsePointAttribute = 0x400;

bool Fail(DWORD error) {
  errno = static_cast<int>(error);
  return false;
}

bool FailWithLastError() {
  return Fail(GetLastError());
}

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  HANDLE release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

class FindHandle {
 public:
  FindHandle() = default;
  ~FindHandle() { Reset(); }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    handle_ = handle;
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The absolute, "\\?\"-prefixed form of a path a user gave ("/" taken as "\", "." and ".."
// resolved, as the system resolves them in any path it is given).
bool ExtendedPath(const std::string& path, std::wstring& extended) {
  std::wstring wide;
  if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  if (!rtl::WideFromUtf8(path, wide)) return Fail(ERROR_INVALID_NAME);
  if (wide.starts_with(L"\\\\?\\")) {
    extended = std::move(wide);
    return true;
  }
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return FailWithLastError();
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  if (full.starts_with(L"\\\\.\\")) return Fail(ERROR_INVALID_NAME);  // a device, never a folder
  extended = full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
  return true;
}

// Ends `path` in exactly one "\".
std::wstring WithDelimiter(std::wstring path) {
  if (path.empty() || path.back() != L'\\') path += L'\\';
  return path;
}

// No Windows file system keeps a longer name.
constexpr size_t kMaxNameLength = 255;

bool IsOneName(std::wstring_view name) {
  return !name.empty() && name.size() <= kMaxNameLength &&
         name.find_first_of(L"\\/:*?\"<>|") == std::wstring_view::npos;
}

uint64_t ToUInt64(DWORD high, DWORD low) {
  return (static_cast<uint64_t>(high) << 32) | low;
}

FILETIME ToFileTime(const ::FILETIME& time) {
  return FILETIME{time.dwLowDateTime, time.dwHighDateTime};
}

void FillDetails(const WIN32_FIND_DATAW& data, EntryDetails& details) {
  details.attributes = data.dwFileAttributes;
  details.size = (data.dwFileAttributes & kDirectoryAttribute) != 0
                     ? 0
                     : ToUInt64(data.nFileSizeHigh, data.nFileSizeLow);
  details.creation_time = ToFileTime(data.ftCreationTime);
  details.lastAccessTime = ToFileTime(data.ftLastAccessTime);
  details.lastWriteTime = ToFileTime(data.ftLastWriteTime);
  details.alternate_name = rtl::Utf8FromWide(data.cAlternateFileName);
  details.listed_name.clear();
}

// The find data of the one entry `path` names (no wildcards in it).
bool FindEntry(const std::wstring& path, WIN32_FIND_DATAW& data) {
  const HANDLE found =
      FindFirstFileExW(path.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0);
  if (found == INVALID_HANDLE_VALUE) return FailWithLastError();
  FindClose(found);
  return true;
}

// Opens the folder at `path` to hold it: a link or junction in the last component is opened
// itself (and refused) unless `follow_link` is set. INVALID_HANDLE_VALUE when it cannot.
HANDLE OpenFolder(const std::wstring& path, bool follow_link, BY_HANDLE_FILE_INFORMATION& info) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // what opening a folder takes
  if (!follow_link) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  Handle folder(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr));
  if (folder.get() == INVALID_HANDLE_VALUE) {
    FailWithLastError();
  } else if (GetFileInformationByHandle(folder.get(), &info) == 0) {
    FailWithLastError();
  } else if ((info.dwFileAttributes & kReparsePointAttribute) != 0 && !follow_link) {
    Fail(ERROR_CANT_ACCESS_FILE);
  } else if ((info.dwFileAttributes & kDirectoryAttribute) == 0) {
    Fail(ERROR_DIRECTORY);
  } else {
    return folder.release();
  }
  return INVALID_HANDLE_VALUE;
}

class Win32DirectoryReader final : public DirectoryReader {
 public:
  Win32DirectoryReader(std::wstring path, HANDLE folder, const BY_HANDLE_FILE_INFORMATION& info,
                       bool may_be_mount_root)
      : path_(WithDelimiter(std::move(path))),
        folder_(folder),
        id_{info.dwVolumeSerialNumber, ToUInt64(info.nFileIndexHigh, info.nFileIndexLow)},
        may_be_mount_root_(may_be_mount_root) {}

  bool Next(DirectoryEntry& entry) override {
    if (done_) return Fail(0);
    if (!find_.valid()) {
      const std::wstring pattern = path_ + L'*';
      const HANDLE found = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &data_,
                                            FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
      if (found == INVALID_HANDLE_VALUE) return Finish(GetLastError());
      find_.Reset(found);
    } else if (FindNextFileW(find_.get(), &data_) == 0) {
      return Finish(GetLastError());
    }
    have_current_ = true;
    name_ = rtl::Utf8FromWide(data_.cFileName);
    entry.name = name_;
    entry.attributes = data_.dwFileAttributes;
    return true;
  }

  bool Describe(std::string_view name, EntryDetails& details) override {
    // The listing's own record, when it is the entry just listed.
    if (have_current_ && name == name_) {
      FillDetails(data_, details);
      return true;
    }
    std::wstring wide;
    if (!rtl::WideFromUtf8(name, wide) || !IsOneName(wide)) return Fail(ERROR_INVALID_NAME);
    WIN32_FIND_DATAW data{};
    if (!FindEntry(path_ + wide, data)) return false;
    FillDetails(data, details);
    return true;
  }

  std::unique_ptr<DirectoryReader> OpenChild(std::string_view name) override {
    std::wstring wide;
    if (!rtl::WideFromUtf8(name, wide) || !IsOneName(wide) || wide == L"." || wide == L"..") {
      Fail(ERROR_INVALID_NAME);
      return nullptr;
    }
    std::wstring child = path_ + wide;
    BY_HANDLE_FILE_INFORMATION info{};
    const HANDLE folder = OpenFolder(child, /*follow_link=*/false, info);
    if (folder == INVALID_HANDLE_VALUE) return nullptr;
    // A child that is no reparse point is no mount point either: it is never a mount root.
    return std::make_unique<Win32DirectoryReader>(std::move(child), folder, info, false);
  }

  DirectoryId Id() override { return id_; }

  bool MayBeMountRoot() const override { return may_be_mount_root_; }

 private:
  bool Finish(DWORD error) {
    done_ = true;
    have_current_ = false;
    find_.Reset();
    // The end of a listing, and a folder with nothing in it at all (a drive's empty root).
    return Fail(error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND ? 0 : error);
  }

  std::wstring path_;  // ends in "\"
  Handle folder_;      // held while the reader lives, so that the path keeps naming this folder
  DirectoryId id_;
  bool may_be_mount_root_;
  FindHandle find_;
  WIN32_FIND_DATAW data_{};
  bool have_current_ = false;
  bool done_ = false;
  std::string name_;
};

class Win32FileSystem final : public FileSystem {
 public:
  std::unique_ptr<DirectoryReader> OpenDirectory(const std::string& path, bool follow_link) override {
    std::wstring extended;
    if (!ExtendedPath(path, extended)) return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    const HANDLE folder = OpenFolder(extended, follow_link, info);
    if (folder == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32DirectoryReader>(std::move(extended), folder, info, true);
  }

  bool DescribePath(const std::string& path, EntryDetails& details) override {
    // A path that ends in a delimiter, a drive root among them, names no entry.
    if (!path.empty() && (path.back() == '\\' || path.back() == '/')) return Fail(ERROR_FILE_NOT_FOUND);
    if (path.find_first_of("*?") != std::string::npos) return Fail(ERROR_INVALID_NAME);
    std::wstring extended;
    if (!ExtendedPath(path, extended)) return false;
    WIN32_FIND_DATAW data{};
    if (!FindEntry(extended, data)) return false;
    FillDetails(data, details);
    details.listed_name = rtl::Utf8FromWide(data.cFileName);
    return true;
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem instance;
  return instance;
}

bool SystemFileSystemInUse() {
  return &CurrentFileSystem() == &SystemFileSystem();
}

}  // namespace quillon::platform
