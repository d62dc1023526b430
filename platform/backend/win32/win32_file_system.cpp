// The Win32 file system: FindFirstFileExW listings of folders that this process holds open.
//
// Each reader holds a handle on its folder, opened with FILE_FLAG_OPEN_REPARSE_POINT (so a link or
// junction is opened itself, seen for what it is and refused) and without FILE_SHARE_DELETE (so
// nobody can rename, remove or replace that folder while the handle is held; Windows keeps the
// folders above it too, wine only the folder itself). The folder is listed through that handle,
// and a child is opened relative to it (the native NtCreateFile, the one call that opens a name
// below a handle, as openat does): the system looks up one name, not the whole path again, so a
// walk costs the same at any depth. The start is opened by its absolute path, given with the
// "\\?\" prefix, so that depth is not limited by MAX_PATH and no name is rewritten (a trailing
// dot or blank stays); the paths kept for the records are built on it.
//
// The system's error code (GetLastError) is left in errno, as the platform reports failures
// on Windows.
#include <windows.h>
#include <winternl.h>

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

// Whether `path` ("\\?\"-prefixed) is a drive's root, such as "\\?\C:\".
bool IsDriveRoot(std::wstring_view path) {
  path.remove_prefix(4);
  if (path.size() >= 2 && path[1] == L':') path.remove_prefix(2);
  return path.find_first_not_of(L'\\') == std::wstring_view::npos;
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

FILETIME ToFileTime(const LARGE_INTEGER& time) {
  return FILETIME{time.LowPart, static_cast<uint32_t>(time.HighPart)};
}

void FillDetails(const FILE_ID_BOTH_DIR_INFO& record, EntryDetails& details) {
  details.attributes = record.FileAttributes;
  details.size = (record.FileAttributes & kDirectoryAttribute) != 0
                     ? 0
                     : static_cast<uint64_t>(record.EndOfFile.QuadPart);
  details.creation_time = ToFileTime(record.CreationTime);
  details.lastAccessTime = ToFileTime(record.LastAccessTime);
  details.lastWriteTime = ToFileTime(record.LastWriteTime);
  details.alternate_name =
      rtl::Utf8FromWide(std::wstring_view(record.ShortName, record.ShortNameLength / sizeof(wchar_t)));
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

// Keeps `folder` as the folder it must be: a link or junction opened itself is refused unless
// `follow_link` is set, and so is what is no folder. INVALID_HANDLE_VALUE when it is refused.
HANDLE CheckFolder(HANDLE opened, bool follow_link) {
  Handle folder(opened);
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (GetFileInformationByHandleEx(folder.get(), FileAttributeTagInfo, &info, sizeof info) == 0) {
    FailWithLastError();
  } else if ((info.FileAttributes & kReparsePointAttribute) != 0 && !follow_link) {
    Fail(ERROR_CANT_ACCESS_FILE);
  } else if ((info.FileAttributes & kDirectoryAttribute) == 0) {
    Fail(ERROR_DIRECTORY);
  } else {
    return folder.release();
  }
  return INVALID_HANDLE_VALUE;
}

// Opens the folder at `path` to hold it: a link or junction in the last component is opened
// itself (and refused) unless `follow_link` is set. INVALID_HANDLE_VALUE when it cannot.
HANDLE OpenFolder(const std::wstring& path, bool follow_link) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // what opening a folder takes
  if (!follow_link) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  Handle folder(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr));
  if (folder.get() == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    return INVALID_HANDLE_VALUE;
  }
  return CheckFolder(folder.release(), follow_link);
}

// Opens the folder `name` below the held folder `parent` as OpenFolder opens one without
// following a link (the same access, sharing and flags that CreateFileW turns those into).
HANDLE OpenFolderBelow(HANDLE parent, const std::wstring& name) {
  UNICODE_STRING object_name;
  object_name.Buffer = const_cast<wchar_t*>(name.c_str());
  object_name.Length = object_name.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &object_name, OBJ_CASE_INSENSITIVE, parent, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE opened = INVALID_HANDLE_VALUE;
  const NTSTATUS status = NtCreateFile(
      &opened, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes, &io, nullptr, 0,
      FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN,
      FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
  if (status < 0) {  // an error status, not a warning or success
    Fail(RtlNtStatusToDosError(status));
    return INVALID_HANDLE_VALUE;
  }
  return CheckFolder(opened, /*follow_link=*/false);
}

// The identity of a held folder: its volume's serial number and its file index.
bool IdentifyFolder(HANDLE folder, DirectoryId& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(folder, &info) == 0) return FailWithLastError();
  id = {info.dwVolumeSerialNumber, ToUInt64(info.nFileIndexHigh, info.nFileIndexLow)};
  return true;
}

// The identity of a folder opened below another on the same volume (it is no reparse point, so
// no mount point either): the volume's serial number is the parent's. Asking only for the file
// index spares the system building the folder's whole name, which wine does for the full record.
bool IdentifyFolderBelow(HANDLE folder, uint64_t volume, DirectoryId& id) {
  FILE_INTERNAL_INFORMATION internal{};
  IO_STATUS_BLOCK io{};
  const NTSTATUS status =
      NtQueryInformationFile(folder, &io, &internal, sizeof internal, FileInternalInformation);
  if (status < 0) return Fail(RtlNtStatusToDosError(status));
  id = {volume, static_cast<uint64_t>(internal.IndexNumber.QuadPart)};
  return true;
}

class Win32DirectoryReader final : public DirectoryReader {
 public:
  // `may_be_mount_root`: opened by its path, not below another folder.
  Win32DirectoryReader(std::wstring path, HANDLE folder, const DirectoryId& id, bool may_be_mount_root)
      : path_(WithDelimiter(std::move(path))),
        folder_(folder),
        id_(id),
        may_be_mount_root_(may_be_mount_root),
        drive_root_(may_be_mount_root && IsDriveRoot(path_)) {}

  bool Next(DirectoryEntry& entry) override {
    do {
      if (!NextRecord()) return false;
      name_ = rtl::Utf8FromWide(
          std::wstring_view(current_->FileName, current_->FileNameLength / sizeof(wchar_t)));
      // A drive's root lists no "." and "..", as FindFirstFileW shows it.
    } while (drive_root_ && (name_ == "." || name_ == ".."));
    entry.name = name_;
    entry.attributes = current_->FileAttributes;
    return true;
  }

  bool Describe(std::string_view name, EntryDetails& details) override {
    // The listing's own record, when it is the entry just listed.
    if (current_ && name == name_) {
      FillDetails(*current_, details);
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
    Handle folder(OpenFolderBelow(folder_.get(), wide));
    DirectoryId id;
    if (folder.get() == INVALID_HANDLE_VALUE || !IdentifyFolderBelow(folder.get(), id_.device, id))
      return nullptr;
    // A child that is no reparse point is no mount point either: it is never a mount root.
    return std::make_unique<Win32DirectoryReader>(path_ + wide, folder.release(), id, false);
  }

  DirectoryId Id() override { return id_; }

  bool MayBeMountRoot() const override { return may_be_mount_root_; }

 private:
  // As much as FindFirstFileExW asks for at a time with FIND_FIRST_EX_LARGE_FETCH.
  static constexpr DWORD kBatchBytes = 64 * 1024;

  // Moves current_ to the next record; false at the end (errno 0) or on a failure.
  bool NextRecord() {
    if (done_) return Fail(0);
    if (current_ && current_->NextEntryOffset != 0) {
      current_ = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(reinterpret_cast<const char*>(current_) +
                                                                current_->NextEntryOffset);
      return true;
    }
    // The next batch of records, read through the held folder itself: a listing by path would
    // have the system look the whole path up again, at every folder of a deep tree.
    if (!batch_) batch_ = std::make_unique<uint64_t[]>(kBatchBytes / sizeof(uint64_t));
    const FILE_INFO_BY_HANDLE_CLASS kind =
        current_ ? FileIdBothDirectoryInfo : FileIdBothDirectoryRestartInfo;
    if (GetFileInformationByHandleEx(folder_.get(), kind, batch_.get(), kBatchBytes) == 0)
      return Finish(GetLastError());
    current_ = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(batch_.get());
    return true;
  }

  bool Finish(DWORD error) {
    done_ = true;
    batch_.reset();
    current_ = nullptr;
    // The end of a listing, and a folder with nothing in it at all (a drive's empty root).
    return Fail(error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND ? 0 : error);
  }

  std::wstring path_;  // ends in "\"
  Handle folder_;      // held while the reader lives, so that the path keeps naming this folder
  DirectoryId id_;
  bool may_be_mount_root_;
  bool drive_root_;
  std::unique_ptr<uint64_t[]> batch_;  // while listing: records in the system's layout, 8-byte aligned
  const FILE_ID_BOTH_DIR_INFO* current_ = nullptr;  // the entry just listed, in batch_
  bool done_ = false;
  std::string name_;
};

class Win32FileSystem final : public FileSystem {
 public:
  std::unique_ptr<DirectoryReader> OpenDirectory(const std::string& path, bool follow_link) override {
    std::wstring extended;
    if (!ExtendedPath(path, extended)) return nullptr;
    Handle folder(OpenFolder(extended, follow_link));
    DirectoryId id;
    if (folder.get() == INVALID_HANDLE_VALUE || !IdentifyFolder(folder.get(), id)) return nullptr;
    return std::make_unique<Win32DirectoryReader>(std::move(extended), folder.release(), id, true);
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
