// The local time's offset over POSIX: localtime_r, through the system-call seam.
#include <time.h>

#include "quillon/platform/file_system_calls.h"
#include "system_backend.h"

namespace quillon::platform {

bool SystemUtcOffsetAt(int64_t seconds, int64_t& offset_seconds) {
  const auto instant = static_cast<time_t>(seconds);
  struct tm fields {};
  // localtime_r applies the rules in force at `instant`, which is the point: a July stamp
  // keeps its summer offset when converted in December.
  if (CurrentFileSystemCalls().LocalTime(&instant, &fields) == nullptr) return false;
  offset_seconds = fields.tm_gmtoff;
  return true;
}

}  // namespace quillon::platform
