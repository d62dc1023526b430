#include "iso_date_time.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "quillon/platform/file_time.h"

namespace quillon::cli {
namespace {

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// The offset from UTC, in seconds, of the UTC instant `utc_seconds`; false when unknown.
bool OffsetAt(int64_t utc_seconds, int64_t& offset) {
  const platform::FILETIME utc = platform::UnixTimeToFileTime(utc_seconds, 0);
  platform::FILETIME local;
  if (!platform::FileTimeToLocalFileTime(utc, local)) return false;
  offset = (static_cast<int64_t>(platform::FileTimeToUInt64(local)) -
            static_cast<int64_t>(platform::FileTimeToUInt64(utc))) /
           10'000'000;
  return true;
}

}  // namespace

std::string IsoDateTime(rtl::TDateTime local) {
  int year, month, day, hour, minute, second, millisecond;
  rtl::DecodeDate(local, year, month, day);
  rtl::DecodeTime(local, hour, minute, second, millisecond);
  char text[64];
  int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                             minute, second);
  // The instant whose local time this is: the offset found at a first guess, checked once more
  // (a guess on the far side of a change of summer time gives the other offset).
  const int64_t local_seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  int64_t offset = 0;
  if (OffsetAt(local_seconds, offset) && OffsetAt(local_seconds - offset, offset)) {
    const int64_t minutes = std::llabs(offset) / 60;
    length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), " %c%02lld%02lld",
                            offset < 0 ? '-' : '+', static_cast<long long>(minutes / 60),
                            static_cast<long long>(minutes % 60));
  }
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace quillon::cli
