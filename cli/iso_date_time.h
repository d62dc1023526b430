// Dates in the ISO 8601 form that GNU find and ls print, for output meant to be compared or
// sorted rather than read in the locale's own words.
#pragma once

#include <string>

#include "quillon/rtl/datetime.h"

namespace quillon::cli {

// The local date and time `local` with the offset from UTC in force at that moment:
// "2024-07-03 11:46:40 +0200". Without the offset when the system cannot tell it.
std::string IsoDateTime(rtl::TDateTime local);

}  // namespace quillon::cli
