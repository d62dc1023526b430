// The conversion of a file time (UTC) to a local TDateTime, shared by the components that
// report file times.
#pragma once

#include "quillon/components_export.h"
#include "quillon/platform/file_time.h"
#include "quillon/rtl/datetime.h"

namespace quillon {

// Shifts the file time to local time (by the rules in force at that instant) and encodes it
// as a TDateTime; west of Greenwich the first file times give dates of 31 December 1600.
// Only a local date outside the years 1 to 9999 fails, with EConvertError "Invalid argument
// to date encode".
QUILLON_COMPONENTS_EXPORT rtl::TDateTime FileTimeToDateTime(const platform::FILETIME& FileTime);

}  // namespace quillon
