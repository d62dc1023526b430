// The shell's file operation (SHFileOperationW) and the few file-system looks the engine
// takes around it, in the pack's own terms: this header names none of the system's types or
// constants, so that code holding the pack's shell names (shell_file_operation.h) can use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillon::platform::win32 {

// What a path names. Links are not followed.
enum class EntryKind : std::uint8_t { kNone, kFile, kFolder, kUnreadable };
EntryKind Probe(const std::wstring& path);

// Whether two full paths name the same entry as the file system compares names: without
// regard to letter case.
bool SamePath(const std::wstring& a, const std::wstring& b);

// The full form of a path (GetFullPathNameW): taken from the current folder when relative,
// "/" turned into "\", "." and ".." resolved. Empty when the system cannot form it.
std::wstring FullPath(const std::wstring& path);

// The entries of `folder` whose names match `pattern` as the system matches wildcards,
// without "." and "..", and only files when `files_only`.
std::vector<std::wstring> Matches(const std::wstring& folder, const std::wstring& pattern, bool files_only);

// One request to the shell. Lists are double-NUL lists of UTF-16 paths, null for none;
// the flags and function codes are the shell's own numbers.
struct ShellRequest {
  void* window = nullptr;  // dropped unless it is a window of this session
  std::uint32_t function = 0;
  const wchar_t* from = nullptr;
  const wchar_t* to = nullptr;
  std::uint16_t flags = 0;
  const wchar_t* title = L"";
};

// Runs the request and waits for it; the shell's result (0 when it reports success), with
// `aborted` set when it says that any part was cancelled or declined.
int RunShellOperation(const ShellRequest& request, bool& aborted);

// What a result of the shell's operation means: the shell's own codes, else the system's
// error text for it.
std::string ShellResultText(int code);

}  // namespace quillon::platform::win32
