/*
 * Runs the shell's file operation and answers the questions about paths that surround it: what a
 * path names, its full form, whether two are equal and which names fit a wildcard. The functions
 * share no state. The number that the operation returns is meant for the text function at the end,
 * which knows the shell's codes.
 */
#include "shell_calls.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include "quillon/rtl/exceptions.h"

namespace quillon::platform::win32 {

EntryKind Probe(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Read before any other system call can replace it. An error other than these two does not
    // prove that the entry is absent, so it gives kUnreadable.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryKind::kNone
                                                                          : EntryKind::kUnreadable;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::kFolder : EntryKind::kFile;
}

// Compares the characters only, so both paths must already be in full form. A failed comparison
// returns 0 and counts as different.
bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

std::wstring FullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return {};
    // On success the length leaves out the NUL, so it is below the buffer's size. With 260
    // characters of room, a path of 300 returns 301; the next pass has 301 and gets 300.
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);  // too small: `length` is the size needed, its NUL included
  }
}

// An empty folder leaves the pattern by itself, which searches the current folder. A failed search
// gives an empty list, just as no match does.
std::vector<std::wstring> Matches(const std::wstring& folder, const std::wstring& pattern, bool files_only) {
  std::vector<std::wstring> names;
  std::wstring spec = folder;
  if (!spec.empty() && spec.back() != L'\\') spec += L'\\';
  spec += pattern;
  WIN32_FIND_DATAW found;
  // FindExInfoBasic leaves out the short 8.3 names, which are not read here.
  const HANDLE search = FindFirstFileExW(spec.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (files_only && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// The request's strings are passed on as pointers, so they must stay alive until the call returns.
// A result of 0 can come with `aborted` set, so a caller has to look at both.
int RunShellOperation(const ShellRequest& request, bool& aborted) {
  SHFILEOPSTRUCTW operation{};
  // Only a real window may own the shell's dialogs; anything else would be taken for one.
  const HWND window = static_cast<HWND>(request.window);
  operation.hwnd = window != nullptr && IsWindow(window) ? window : nullptr;
  operation.wFunc = request.function;
  operation.pFrom = request.from;
  operation.pTo = request.to;
  operation.fFlags = request.flags;
  operation.fAnyOperationsAborted = FALSE;
  operation.hNameMappings = nullptr;
  operation.lpszProgressTitle = request.title;
  const int result = SHFileOperationW(&operation);
  aborted = operation.fAnyOperationsAborted != FALSE;
  return result;
}

// The table must come before the fallback because the numbers overlap with system codes: 0x78 is
// 120, which as a system error means a function that is not implemented.
std::string ShellResultText(int code) {
  // The shell's own codes, which it returns in place of system error codes for these cases.
  switch (code) {
    case 0x71:
      return "the source and the target are the same file";
    case 0x72:
      return "several sources were given for one target file";
    case 0x73:
      return "a rename cannot move an item to another folder";
    case 0x74:
      return "a drive's root folder cannot be renamed";
    case 0x75:
      return "the operation was cancelled";
    case 0x76:
      return "the target folder lies inside the source folder";
    case 0x78:
      return "the source cannot be read: access denied";
    case 0x79:
      return "the path is too long";
    case 0x7A:
      return "there are more targets than sources";
    case 0x7C:
      return "a path is invalid";
    case 0x7D:
      return "the source and the target folder are the same";
    case 0x7E:
      return "a file stands where a folder is needed as the target";
    case 0x80:
      return "a folder stands where a file is needed as the target";
    case 0x81:
      return "a name is too long";
    case 0x402:
      return "a source or target path is invalid or missing";
    case 0x10000:
      return "the target cannot be written";
    default:
      return rtl::SysErrorMessage(code);
  }
}

}  // namespace quillon::platform::win32
