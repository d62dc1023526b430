// The system's own text for a Win32 error code.
#pragma once

#include <cstdint>
#include <string>

namespace quillon::platform::win32 {

// What FormatMessageW says of `code` in the user's language, as UTF-8 without the line
// break it ends with; "error N" when the system has no text for it.
std::string SystemErrorText(std::uint32_t code);

}  // namespace quillon::platform::win32
