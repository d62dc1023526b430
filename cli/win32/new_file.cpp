/*
 * Replaces the file at a path with a new one holding the given bytes: it deletes the old file,
 * creates one that must not exist yet, and writes until nothing is left. The result is 0 or a
 * Windows error code.
 */
#include "new_file.h"

#include <windows.h>

#include "quillon/rtl/wide_text.h"

namespace quillon::cli {

int WriteNewFile(const std::string& path, std::string_view bytes) {
  std::wstring wide;
  if (!rtl::WideFromUtf8(path, wide)) return ERROR_INVALID_NAME;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // A folder is left alone, and creating the file then fails. A file that vanished before the
  // deletion is no error.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      !DeleteFileW(wide.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
    return static_cast<int>(GetLastError());
  const HANDLE file =
      CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  int error = 0;
  while (!bytes.empty() && error == 0) {
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so longer data goes in pieces of at most 1 GiB.
    const DWORD wanted = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    if (!WriteFile(file, bytes.data(), wanted, &written, nullptr) || written == 0)
      error = static_cast<int>(written == 0 && GetLastError() == 0 ? ERROR_WRITE_FAULT : GetLastError());
    else
      bytes.remove_prefix(written);
  }
  // An error from closing is returned only when no write failed before it.
  if (!CloseHandle(file) && error == 0) error = static_cast<int>(GetLastError());
  return error;
}

}  // namespace quillon::cli
