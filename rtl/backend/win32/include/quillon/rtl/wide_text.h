// Texts between the pack's UTF-8 strings and the UTF-16 of the Windows W calls. The pack calls
// the W functions only: the A ones would pass names through the ANSI code page and lose what
// it cannot spell.
#pragma once

#include <string>
#include <string_view>

#include "quillon/rtl_export.h"

namespace quillon::rtl {

// The UTF-16 form of `text`; false, leaving `wide` empty, when `text` is no valid UTF-8 (or
// holds a NUL, which no name or text of the system can), so that a malformed name fails
// instead of naming some other file.
QUILLON_RTL_EXPORT bool WideFromUtf8(std::string_view text, std::wstring& wide);

// The UTF-8 form of a text the system gave; a lone surrogate (which NTFS allows in names)
// becomes U+FFFD.
QUILLON_RTL_EXPORT std::string Utf8FromWide(std::wstring_view wide);

}  // namespace quillon::rtl
