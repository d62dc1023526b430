/*
 * Turns a system error code into text fit for use inside a sentence.
 */
#include "system_error.h"

#include <windows.h>

#include "quillon/rtl/wide_text.h"

namespace quillon::platform::win32 {

std::string SystemErrorText(std::uint32_t code) {
  wchar_t* text = nullptr;
  // No arguments are supplied, so inserts such as %1 must stay in the text as they are.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string result = length > 0 ? rtl::Utf8FromWide(std::wstring_view(text, length)) : std::string();
  if (text != nullptr) LocalFree(text);
  // "Access is denied." with its line break becomes "Access is denied".
  while (!result.empty() &&
         (result.back() == '\n' || result.back() == '\r' || result.back() == ' ' || result.back() == '.'))
    result.pop_back();
  return result.empty() ? "error " + std::to_string(code) : result;
}

}  // namespace quillon::platform::win32
