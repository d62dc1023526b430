// The temporary tree over Win32, made with the W calls so that any name a test gives (UTF-8)
// reaches the file system as it is.
#include "support/temp_tree.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "quillon/rtl/wide_text.h"

namespace quillon::test {

namespace {

std::wstring Wide(const std::string& path) {
  std::wstring wide;
  if (!rtl::WideFromUtf8(path, wide)) throw std::runtime_error("not a valid UTF-8 path: " + path);
  // A deep tree's paths pass MAX_PATH: absolute ones go with the prefix that lifts the limit.
  if (wide.size() >= 240 && wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\') wide = L"\\\\?\\" + wide;
  return wide;
}

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": system error " + std::to_string(GetLastError()));
}

// "/" in a relative path a test gives stands for the system's delimiter.
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// The names in `folder` but "." and "..", collected before anything in it changes.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data{};
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &data) != 0);
  FindClose(find);
  return names;
}

bool IsFolder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

void RemoveWide(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // A test may have left an entry read-only, hidden or system; none of that may stop removal.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!IsFolder(attributes)) {
    // A file, or a link (to a folder too: the link only).
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      RemoveDirectoryW(path.c_str());
    else
      DeleteFileW(path.c_str());
    return;
  }
  // Each folder below the first level is moved up to stand in `path` under a fresh name and
  // emptied there, so that no path grows with the depth of the tree: the system looks a long
  // path up again at every call, which wine does in time growing with the square of its depth.
  std::vector<std::wstring> folders{path};  // to empty, then remove last first
  unsigned moved = 0;
  for (size_t i = 0; i < folders.size(); ++i) {
    const std::wstring folder = folders[i];
    for (const std::wstring& name : NamesIn(folder)) {
      std::wstring entry = folder + L"\\" + name;
      const DWORD entry_attributes = GetFileAttributesW(entry.c_str());
      if (entry_attributes == INVALID_FILE_ATTRIBUTES || !IsFolder(entry_attributes)) {
        RemoveWide(entry);
        continue;
      }
      SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (i > 0) {
        std::wstring up;
        do up = path + L"\\.removing-" + std::to_wstring(++moved);
        while (GetFileAttributesW(up.c_str()) != INVALID_FILE_ATTRIBUTES);
        if (MoveFileExW(entry.c_str(), up.c_str(), 0) != 0) entry = std::move(up);  // else emptied in place
      }
      folders.push_back(std::move(entry));
    }
  }
  for (size_t i = folders.size(); i-- > 0;) RemoveDirectoryW(folders[i].c_str());
}

void ListInto(const std::wstring& base, const std::string& relative, std::vector<std::string>& out) {
  WIN32_FIND_DATAW data{};
  const std::wstring folder = relative.empty() ? base : base + L"\\" + Wide(Native(relative));
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = rtl::Utf8FromWide(data.cFileName);
    if (name == "." || name == "..") continue;
    const std::string child = relative.empty() ? name : relative + "/" + name;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      out.push_back(child + "/");
      ListInto(base, child, out);
    } else {
      out.push_back(child);
    }
  } while (FindNextFileW(find, &data) != 0);
  FindClose(find);
}

}  // namespace

std::string TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return "C:\\Windows\\Temp";
  std::string folder = rtl::Utf8FromWide(std::wstring_view(buffer, length));
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

void RemoveAll(const std::string& path) {
  RemoveWide(Wide(path));
}

TempTree::TempTree(const std::string& parent) {
  const std::string base = parent.empty() ? TempFolder() : parent;
  // A fresh name: the process, the moment and a counter, tried until one is free.
  static LONG counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = base + "\\quillon-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(GetTickCount64()) + "-" +
                                  std::to_string(InterlockedIncrement(&counter));
    if (CreateDirectoryW(Wide(candidate).c_str(), nullptr) != 0) {
      root_ = candidate;
      return;
    }
    Check(GetLastError() == ERROR_ALREADY_EXISTS, "CreateDirectoryW " + candidate);
  }
  throw std::runtime_error("no free temporary folder name in " + base);
}

TempTree::~TempTree() {
  RemoveAll(root_);
}

std::string TempTree::Path(const std::string& relative) const {
  return relative.empty() ? root_ : root_ + "\\" + Native(relative);
}

std::string TempTree::MakeDir(const std::string& relative, mode_t mode) const {
  const std::string path = Path(relative);
  Check(CreateDirectoryW(Wide(path).c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS,
        "CreateDirectoryW " + path);
  (void)mode;
  return path;
}

std::string TempTree::MakeDeepDir(const std::string& relative, int levels) const {
  // Made from the bottom up by moves beside `relative`, so that no path grows with the depth:
  // made from the top down, each level's whole path would be looked up again, which wine does
  // in time growing with the square of the depth.
  const std::string name = relative.substr(relative.rfind('/') + 1);
  const std::wstring chain = Wide(Path(relative)), wrapper = Wide(Path(relative + ".wrapper"));
  const std::wstring inner = wrapper + L"\\" + Wide(name);
  Check(CreateDirectoryW(chain.c_str(), nullptr) != 0, "CreateDirectoryW " + Path(relative));
  std::string path = relative;
  for (int level = 1; level < levels; ++level) {
    Check(CreateDirectoryW(wrapper.c_str(), nullptr) != 0, "CreateDirectoryW " + Path(relative + ".wrapper"));
    Check(MoveFileExW(chain.c_str(), inner.c_str(), 0) != 0, "MoveFileExW " + Path(relative));
    Check(MoveFileExW(wrapper.c_str(), chain.c_str(), 0) != 0, "MoveFileExW " + Path(relative + ".wrapper"));
    path += "/" + name;
  }
  return Path(path);
}

std::string TempTree::WriteFile(const std::string& relative, const std::string& content, mode_t mode) const {
  const std::string path = Path(relative);
  const std::wstring wide = Wide(path);
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);  // an existing read-only one is replaced too
  const HANDLE file =
      CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "CreateFileW " + path);
  size_t done = 0;
  bool ok = true;
  while (ok && done < content.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1 << 20));
    ok = ::WriteFile(file, content.data() + done, chunk, &written, nullptr) != 0 && written > 0;
    done += written;
  }
  CloseHandle(file);
  Check(ok, "WriteFile " + path);
  if ((mode & 0200) == 0)
    Check(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY) != 0, "read-only " + path);
  return path;
}

std::string TempTree::SparseFile(const std::string& relative, int64_t size) const {
  const std::string path = WriteFile(relative);
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "CreateFileW " + path);
  DWORD returned = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);  // where it can be
  LARGE_INTEGER end{};
  end.QuadPart = size;
  const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(file) != 0;
  CloseHandle(file);
  Check(sized, "SetEndOfFile " + path);
  return path;
}

std::string TempTree::Symlink(const std::string& relative, const std::string& target) const {
  throw std::runtime_error("no symbolic links in the Windows test tree: " + relative + " -> " + target);
}

std::string TempTree::Fifo(const std::string& relative) const {
  throw std::runtime_error("no FIFOs on Windows: " + relative);
}

std::string TempTree::Socket(const std::string& relative) const {
  throw std::runtime_error("no socket files in the Windows test tree: " + relative);
}

void TempTree::SetTimes(const std::string& relative, time_t access_seconds, long access_nanoseconds,
                        time_t write_seconds, long write_nanoseconds) const {
  const auto to_file_time = [](time_t seconds, long nanoseconds) {
    const uint64_t ticks = static_cast<uint64_t>(seconds + 11'644'473'600LL) * 10'000'000ULL +
                           static_cast<uint64_t>(nanoseconds / 100);
    return ::FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  };
  const std::string path = Path(relative);
  const ::FILETIME access = to_file_time(access_seconds, access_nanoseconds);
  const ::FILETIME write = to_file_time(write_seconds, write_nanoseconds);
  const HANDLE file =
      CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "CreateFileW " + path);
  const bool set = SetFileTime(file, nullptr, &access, &write) != 0;
  CloseHandle(file);
  Check(set, "SetFileTime " + path);
}

std::string TempTree::Read(const std::string& relative) const {
  return ReadPath(Path(relative));
}

std::string TempTree::ReadPath(const std::string& path) {
  std::wstring wide;
  if (!rtl::WideFromUtf8(path, wide)) return "<missing>";
  const HANDLE file =
      CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string text;
  char buffer[64 * 1024];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0)
    text.append(buffer, got);
  CloseHandle(file);
  return ok ? text : "<missing>";
}

bool TempTree::Exists(const std::string& relative) const {
  return GetFileAttributesW(Wide(Path(relative)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct stat TempTree::LStat(const std::string& relative) const {
  throw std::runtime_error("no lstat on Windows: " + relative);
}

std::vector<std::string> TempTree::List(const std::string& relative) const {
  std::vector<std::string> out;
  ListInto(Wide(root_), relative, out);
  if (!relative.empty())
    for (std::string& entry : out) entry = entry.substr(relative.size() + 1);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace quillon::test
