/*
 * Converts in both directions with two system calls each, one to measure and one to fill a string
 * of exactly that size.
 */
#include "quillon/rtl/wide_text.h"

#include <windows.h>

#include <climits>

namespace quillon::rtl {

bool WideFromUtf8(std::string_view text, std::wstring& wide) {
  wide.clear();
  // Answered here because MultiByteToWideChar fails on a length of 0, which would make empty text
  // look malformed.
  if (text.empty()) return true;
  if (text.find('\0') != std::string_view::npos || text.size() > INT_MAX) return false;
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (needed <= 0) return false;
  wide.resize(static_cast<size_t>(needed));
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), needed) !=
      needed) {
    wide.clear();
    return false;
  }
  return true;
}

std::string Utf8FromWide(std::wstring_view wide) {
  // A UTF-16 unit takes at most 3 bytes in UTF-8, so this bound keeps `needed` within int; longer
  // text gives an empty result.
  if (wide.empty() || wide.size() > INT_MAX / 3) return {};
  const int length = static_cast<int>(wide.size());
  const int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string text(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), needed, nullptr, nullptr);
  return text;
}

}  // namespace quillon::rtl
