// The conversion of a file time (UTC) to a local TDateTime, shared by the components that
// report file times.
#pragma once

#include "quillon/platform/file_time.h"
#include "quillon/rtl/datetime.h"

namespace quillon {

// Shifts the file time to local time (by the rules in force at that instant), splits it into
// calendar fields and encodes them as a TDateTime. A local date outside the years 1 to 9999,
// or a time the platform cannot convert at all, fails with EConvertError "Invalid argument
// to date encode".
rtl::TDateTime FileTimeToDateTime(const platform::FILETIME& FileTime);

}  // namespace quillon
