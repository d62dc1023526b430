// The local time's offset on Windows: SystemTimeToTzSpecificLocalTime under the rules of the
// year converted. (SystemTimeToTzSpecificLocalTimeEx would take a dynamic zone, but wine lacks
// it, and GetTimeZoneInformationForYear gives the same year's rules.)
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "quillon/platform/win32_time_zone.h"
#include "system_backend.h"

namespace quillon::platform {
namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kUnixEpochSeconds = 11'644'473'600;  // seconds from 1601 to 1970

std::optional<TIME_ZONE_INFORMATION>& Override() {
  static std::optional<TIME_ZONE_INFORMATION> zone;
  return zone;
}

}  // namespace

void SetTimeZoneRules(const std::optional<TIME_ZONE_INFORMATION>& zone) {
  Override() = zone;
}

bool SystemUtcOffsetAt(int64_t seconds, int64_t& offset_seconds) {
  // The system's calendar runs from 1601 to 30827.
  if (seconds < -kUnixEpochSeconds || seconds > 910'000'000'000) {
    errno = ERROR_INVALID_PARAMETER;
    return false;
  }
  // The system's calendar cannot show a local time before 1601: the first two days take the
  // offset of two days later (no zone changes its rules in the first days of January).
  constexpr int64_t kTwoDays = 2 * 86'400;
  const int64_t asked = seconds + kUnixEpochSeconds < kTwoDays ? seconds + kTwoDays : seconds;
  const auto ticks = static_cast<uint64_t>((asked + kUnixEpochSeconds) * kTicksPerSecond);
  ::FILETIME utc_time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  ::SYSTEMTIME utc{};
  ::SYSTEMTIME local{};
  ::FILETIME local_time{};
  TIME_ZONE_INFORMATION zone{};
  if (FileTimeToSystemTime(&utc_time, &utc) == 0) {
    errno = ERROR_INVALID_PARAMETER;
    return false;
  }
  if (Override())
    zone = *Override();
  else if (GetTimeZoneInformationForYear(utc.wYear, nullptr, &zone) == 0) {
    errno = ERROR_INVALID_PARAMETER;
    return false;
  }
  if (SystemTimeToTzSpecificLocalTime(&zone, &utc, &local) == 0 ||
      SystemTimeToFileTime(&local, &local_time) == 0) {
    errno = ERROR_INVALID_PARAMETER;
    return false;
  }
  const auto local_ticks = static_cast<int64_t>((static_cast<uint64_t>(local_time.dwHighDateTime) << 32) |
                                                local_time.dwLowDateTime);
  offset_seconds = (local_ticks - static_cast<int64_t>(ticks)) / kTicksPerSecond;
  return true;
}

}  // namespace quillon::platform
