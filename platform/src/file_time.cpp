#include "quillon/platform/file_time.h"

#include <time.h>

#include <cerrno>
#include <limits>

#include "quillon/platform/file_system_calls.h"

namespace quillon::platform {

namespace {

constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kUnixEpochSeconds = 11'644'473'600;  // seconds from 1601 to 1970
constexpr int64_t kDaysFrom1601To1970 = 134'774;

// Year, month and day of a day count from 1970-01-01 (proleptic Gregorian calendar).
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
  days += 719'468;
  const int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146'097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

FILETIME UnixTimeToFileTime(int64_t seconds, uint32_t nanoseconds) {
  if (seconds < -kUnixEpochSeconds) return FILETIME{};
  const uint64_t sinceEpoch = static_cast<uint64_t>(seconds) + static_cast<uint64_t>(kUnixEpochSeconds);
  const uint64_t ticks = nanoseconds / 100;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  if (sinceEpoch > (kMax - ticks) / kTicksPerSecond) return UInt64ToFileTime(kMax);
  return UInt64ToFileTime(sinceEpoch * kTicksPerSecond + ticks);
}

bool UtcOffsetAt(int64_t seconds, int64_t& offsetSeconds) {
  const auto instant = static_cast<time_t>(seconds);
  struct tm fields {};
  // localtime_r applies the rules in force at `instant`, which is the point: a July stamp
  // keeps its summer offset when converted in December.
  if (CurrentFileSystemCalls().LocalTime(&instant, &fields) == nullptr) return false;
  offsetSeconds = fields.tm_gmtoff;
  return true;
}

bool FileTimeToLocalFileTime(const FILETIME& fileTime, FILETIME& localFileTime) {
  const uint64_t value = FileTimeToUInt64(fileTime);
  const auto seconds = static_cast<int64_t>(value / kTicksPerSecond) - kUnixEpochSeconds;
  int64_t offset = 0;
  if (!UtcOffsetAt(seconds, offset)) return false;
  const uint64_t shift = static_cast<uint64_t>(offset < 0 ? -offset : offset) * kTicksPerSecond;
  if (offset < 0) {
    if (value < shift) return false;
    localFileTime = UInt64ToFileTime(value - shift);
  } else {
    if (value > std::numeric_limits<uint64_t>::max() - shift) return false;
    localFileTime = UInt64ToFileTime(value + shift);
  }
  return true;
}

bool FileTimeToSystemTime(const FILETIME& fileTime, SYSTEMTIME& systemTime) {
  const uint64_t value = FileTimeToUInt64(fileTime);
  if (value >= (uint64_t{1} << 63)) return false;
  constexpr uint64_t kTicksPerDay = kTicksPerSecond * 86'400;
  const auto days = static_cast<int64_t>(value / kTicksPerDay);
  const uint64_t ticksOfDay = value % kTicksPerDay;
  const uint64_t millisecondsOfDay = ticksOfDay / 10'000;
  int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days - kDaysFrom1601To1970, year, month, day);
  systemTime.wYear = static_cast<uint16_t>(year);
  systemTime.wMonth = static_cast<uint16_t>(month);
  systemTime.wDay = static_cast<uint16_t>(day);
  systemTime.wDayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1 January 1601 was a Monday
  systemTime.wHour = static_cast<uint16_t>(millisecondsOfDay / 3'600'000);
  systemTime.wMinute = static_cast<uint16_t>(millisecondsOfDay / 60'000 % 60);
  systemTime.wSecond = static_cast<uint16_t>(millisecondsOfDay / 1000 % 60);
  systemTime.wMilliseconds = static_cast<uint16_t>(millisecondsOfDay % 1000);
  return true;
}

}  // namespace quillon::platform
