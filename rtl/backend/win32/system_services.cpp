// Error messages and the local calendar over Win32.
#include "system_services.h"

#include "quillon/rtl/exceptions.h"

#include <windows.h>

#include "quillon/rtl/format.h"
#include "quillon/rtl/wide_text.h"

namespace quillon::rtl {

std::string SysErrorMessage(int code) {
  wchar_t* buffer = nullptr;
  // The system allocates the text itself and stores its address in `buffer`, so the address of the
  // pointer is passed, cast to the parameter's type.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message;
  if (length > 0 && buffer != nullptr) message = Utf8FromWide(std::wstring_view(buffer, length));
  // Freed only after the copy above; on failure `buffer` is still null, which LocalFree accepts.
  LocalFree(buffer);
  // System messages end in a line break: "Access is denied.\r\n" loses its last two characters.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  if (message.empty()) message = Format("System error %d", {code});
  return message;
}

int CurrentLocalYear() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now.wYear;
}

}  // namespace quillon::rtl
