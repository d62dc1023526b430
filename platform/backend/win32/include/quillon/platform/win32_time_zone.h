// The time-zone rules that Windows file times are converted by. Normally the system's zone of
// the year converted (GetTimeZoneInformationForYear), so a July stamp gets its summer offset
// in December too; a test may put rules of its own in their place. Win32 code only: it needs
// <windows.h>.
#pragma once

#include <windows.h>

#include <optional>

#include "quillon/platform_export.h"

namespace quillon::platform {

// Makes the conversion use `zone` (nullopt: the system's zone again). Not for use while other
// threads convert times.
QUILLON_PLATFORM_EXPORT void SetTimeZoneRules(const std::optional<TIME_ZONE_INFORMATION>& zone);

}  // namespace quillon::platform
