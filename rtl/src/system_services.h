// What the run-time library asks of the operating system, one source per system
// (rtl/backend/<system>/). The locale's date and time conventions come from the same place,
// as TFormatSettings::FromLocale (datetime.h).
#pragma once

#include <string>

namespace quillon::rtl {

// The system's own message for an error code: an errno value on POSIX (strerror), a system
// error code on Windows (FormatMessage), without a trailing line break.
std::string SystemErrorMessage(int code);

// The current year of the local calendar.
int CurrentLocalYear();

}  // namespace quillon::rtl
