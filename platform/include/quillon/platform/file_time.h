// File times of the platform: a 64-bit count of 100-nanosecond intervals since
// 1 January 1601 00:00 UTC, and its conversion to local time and to calendar fields.
#pragma once

#include <cstdint>

#include "quillon/platform_export.h"
#include "quillon/rtl/datetime.h"

namespace quillon::platform {

// A file time held as two 32-bit halves, low half first.
struct QUILLON_PLATFORM_EXPORT FILETIME {
  uint32_t dwLowDateTime = 0;
  uint32_t dwHighDateTime = 0;

  friend bool operator==(const FILETIME&, const FILETIME&) = default;
};

// Calendar fields of an instant (wDayOfWeek: 0 is Sunday).
using SYSTEMTIME = rtl::TSystemTime;

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
inline constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;

inline constexpr uint64_t FileTimeToUInt64(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
inline constexpr FILETIME UInt64ToFileTime(uint64_t value) {
  return FILETIME{static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)};
}

// The file time of a POSIX instant (seconds since 1970 and nanoseconds within the second),
// exact to 100 ns. Instants before 1601 become 0; instants past the 64-bit range become its
// largest value.
QUILLON_PLATFORM_EXPORT FILETIME UnixTimeToFileTime(int64_t seconds, uint32_t nanoseconds);

// The offset of local time from UTC, in seconds (negative west of Greenwich), at the POSIX
// instant `seconds` by the time-zone rules in force then: a July instant gets its summer
// offset whatever the date of the call. False, with errno set, for an instant the system's
// clock services cannot convert (far outside the years 1 to 9999).
QUILLON_PLATFORM_EXPORT bool UtcOffsetAt(int64_t seconds, int64_t& offset_seconds);

// Shifts a UTC file time to local time by the offset of the time-zone rules in force at that
// instant (summer time included when it applies then, whatever the date of the call). False,
// leaving `localFileTime` untouched, when the instant lies outside what the system's clock
// services can convert or the result would leave the 64-bit range.
QUILLON_PLATFORM_EXPORT bool FileTimeToLocalFileTime(const FILETIME& file_time, FILETIME& local_file_time);

// Splits a file time into calendar fields (proleptic Gregorian calendar). False, leaving
// `systemTime` untouched, for values of 2^63 and above, as the platform refuses them.
QUILLON_PLATFORM_EXPORT bool FileTimeToSystemTime(const FILETIME& file_time, SYSTEMTIME& system_time);

}  // namespace quillon::platform
