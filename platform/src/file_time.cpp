/*
 * Converts between Unix seconds, FILETIME values (100-nanosecond ticks since 1601) and SYSTEMTIME
 * calendar fields. The work is done on the 64-bit tick count, with range checks before each step
 * that could wrap. The offset for local time comes from the system backend, and calendar dates
 * from day arithmetic without a table of months.
 */
#include "quillon/platform/file_time.h"

#include <cerrno>
#include <limits>

#include "system_backend.h"

namespace quillon::platform {

namespace {

constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kUnixEpochSeconds = 11'644'473'600;  // seconds from 1601 to 1970
constexpr int64_t kDaysFrom1601To1970 = 134'774;

// Year, month and day of a day count from 1970-01-01 (proleptic Gregorian calendar).
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
  // Days now count from 1 March of year 0, which puts the leap day last in each shifted year. Day
  // 0 becomes 719468: era 4, day of era 135080, year of era 369, day of year 306, shifted month
  // 10, so 1 January 1970.
  days += 719'468;
  const int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146'097);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  year = static_cast<int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

FILETIME UnixTimeToFileTime(int64_t seconds, uint32_t nanoseconds) {
  if (seconds < -kUnixEpochSeconds) return FILETIME{};
  // A negative `seconds` wraps when cast, and the addition wraps it back: the check above
  // guarantees a sum of zero or more.
  const uint64_t since_epoch = static_cast<uint64_t>(seconds) + static_cast<uint64_t>(kUnixEpochSeconds);
  const uint64_t ticks = nanoseconds / 100;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // Too late a time saturates at the largest value, while one before 1601 gave zero.
  if (since_epoch > (kMax - ticks) / kTicksPerSecond) return UInt64ToFileTime(kMax);
  return UInt64ToFileTime(since_epoch * kTicksPerSecond + ticks);
}

bool UtcOffsetAt(int64_t seconds, int64_t& offset_seconds) {
  return SystemUtcOffsetAt(seconds, offset_seconds);
}

bool FileTimeToLocalFileTime(const FILETIME& file_time, FILETIME& local_file_time) {
  const uint64_t value = FileTimeToUInt64(file_time);
  const auto seconds = static_cast<int64_t>(value / kTicksPerSecond) - kUnixEpochSeconds;
  int64_t offset = 0;
  if (!UtcOffsetAt(seconds, offset)) return false;
  // The offset's size is taken first because the ticks are unsigned; a result outside their range
  // returns false and leaves `local_file_time` untouched.
  const uint64_t shift = static_cast<uint64_t>(offset < 0 ? -offset : offset) * kTicksPerSecond;
  if (offset < 0) {
    if (value < shift) return false;
    local_file_time = UInt64ToFileTime(value - shift);
  } else {
    if (value > std::numeric_limits<uint64_t>::max() - shift) return false;
    local_file_time = UInt64ToFileTime(value + shift);
  }
  return true;
}

bool FileTimeToSystemTime(const FILETIME& file_time, SYSTEMTIME& system_time) {
  const uint64_t value = FileTimeToUInt64(file_time);
  // Values with the top bit set are refused, as Windows does; this also keeps the year within 16
  // bits.
  if (value >= (uint64_t{1} << 63)) return false;
  constexpr uint64_t kTicksPerDay = kTicksPerSecond * 86'400;
  const auto days = static_cast<int64_t>(value / kTicksPerDay);
  const uint64_t ticks_of_day = value % kTicksPerDay;
  const uint64_t milliseconds_of_day = ticks_of_day / 10'000;
  int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days - kDaysFrom1601To1970, year, month, day);
  system_time.wYear = static_cast<uint16_t>(year);
  system_time.wMonth = static_cast<uint16_t>(month);
  system_time.wDay = static_cast<uint16_t>(day);
  // Sunday is 0: day 134774, 1 January 1970, gives 134775 % 7 = 4, a Thursday.
  system_time.wDayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1 January 1601 was a Monday
  system_time.wHour = static_cast<uint16_t>(milliseconds_of_day / 3'600'000);
  system_time.wMinute = static_cast<uint16_t>(milliseconds_of_day / 60'000 % 60);
  system_time.wSecond = static_cast<uint16_t>(milliseconds_of_day / 1000 % 60);
  system_time.wMilliseconds = static_cast<uint16_t>(milliseconds_of_day % 1000);
  return true;
}

}  // namespace quillon::platform
