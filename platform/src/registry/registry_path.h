// Key paths in the store's form: names joined by "\", no empty names.
#pragma once

#include <string>
#include <string_view>

namespace quillon::platform::detail {

// Appends the names of a "\"-separated path to a key path, dropping empty names.
std::string JoinKeyPath(std::string_view base, std::string_view path);

// The text with ASCII letters in lower case.
std::string LowerAscii(std::string_view text);

// Whether two texts are equal without regard to ASCII letter case.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Whether the text is well-formed UTF-8: no overlong forms, surrogates or code points past
// U+10FFFF, as systemd and GLib require of what they read.
bool IsValidUtf8(std::string_view text);

}  // namespace quillon::platform::detail
