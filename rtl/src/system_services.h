// What the run-time library asks of the operating system, one source per system
// (rtl/backend/<system>/). The same backend gives TFormatSettings::FromLocale (datetime.h),
// SysErrorMessage (exceptions.h) and the path syntax (path_syntax.h).
#pragma once

#include <string>

namespace quillon::rtl {

// The current year of the local calendar.
int CurrentLocalYear();

}  // namespace quillon::rtl
