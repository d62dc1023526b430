/*
 * Widens UTF-8 paths and hands them straight to the W calls, giving back either a success flag or
 * the system's own value. No reason for a failure is kept here: LastError reads the calling
 * thread's last error, so ask it before another system call replaces it.
 */
#include "support/win32_calls.h"

#include <windows.h>

#include "quillon/rtl/wide_text.h"

namespace quillon::test {
namespace {

std::wstring Wide(const std::string& text) {
  std::wstring wide;
  rtl::WideFromUtf8(text, wide);
  return wide;
}

}  // namespace

bool SetAttributes(const std::string& path, uint32_t attributes) {
  return SetFileAttributesW(Wide(path).c_str(), attributes) != 0;
}

uint32_t AttributesOf(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str());
}

bool RenameEntry(const std::string& from, const std::string& to) {
  return MoveFileW(Wide(from).c_str(), Wide(to).c_str()) != 0;
}

bool MakeFolderLink(const std::string& link, const std::string& target) {
  return CreateSymbolicLinkW(Wide(link).c_str(), Wide(target).c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) !=
         0;
}

std::string UserLocaleName() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  // The returned length counts the closing null, so zero can only mean failure.
  return GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0 ? rtl::Utf8FromWide(name) : "";
}

unsigned long LastError() {
  return GetLastError();
}

}  // namespace quillon::test
