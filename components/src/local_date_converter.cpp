#include "local_date_converter.h"

#include "quillon/rtl/exceptions.h"

namespace quillon::detail {

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86'400;
constexpr int64_t kUnixEpochSeconds = 11'644'473'600;
constexpr int64_t kDaysFrom1601To1899 = 109'205;  // to 30 December 1899
// Local times are counted from 1601 like file times, but may lie before it: west of
// Greenwich the first file time is a local time of 31 December 1600.
constexpr int64_t kYear1 = -int64_t{584'388} * kTicksPerDay;       // 1 January 1
constexpr int64_t kYear10000 = int64_t{3'067'671} * kTicksPerDay;  // 1 January 10000
// No zone is a day away from UTC; a larger offset is no time-zone rule.
constexpr int64_t kMaxOffsetSeconds = 86'400;

[[noreturn]] void DateError() {
  throw rtl::EConvertError("Invalid argument to date encode");
}

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

bool LocalDateConverter::OffsetAt(int64_t seconds, int64_t& offset_seconds) {
  const int64_t hour = FloorDiv(seconds, 3600);
  HourOffset& slot = hours_[static_cast<uint64_t>(hour) % hours_.size()];
  if (slot.hour == hour) {
    offset_seconds = slot.offset_seconds;
    return true;
  }
  int64_t first = 0;
  int64_t last = 0;
  if (!platform::UtcOffsetAt(hour * 3600, first) || !platform::UtcOffsetAt(hour * 3600 + 3599, last))
    return platform::UtcOffsetAt(seconds, offset_seconds);
  if (first != last)
    return platform::UtcOffsetAt(seconds, offset_seconds);  // the rules change within this hour
  slot = HourOffset{hour, first};
  offset_seconds = first;
  return true;
}

rtl::TDateTime LocalDateConverter::operator()(const platform::FILETIME& file_time) {
  const uint64_t value = platform::FileTimeToUInt64(file_time);
  if (have_last_ && value == last_stamp_) return last_date_;
  // Past the year 10000 in every zone (and so past what the calendar split takes).
  if (value >= static_cast<uint64_t>(kYear10000 + kMaxOffsetSeconds * kTicksPerSecond)) DateError();
  const auto utc = static_cast<int64_t>(value);
  int64_t offset = 0;
  if (!OffsetAt(utc / kTicksPerSecond - kUnixEpochSeconds, offset)) DateError();
  if (offset < -kMaxOffsetSeconds || offset > kMaxOffsetSeconds) DateError();
  const int64_t local = utc + offset * kTicksPerSecond;
  if (local < kYear1 || local >= kYear10000) DateError();
  // What encoding the calendar fields gives: whole days since 30 December 1899, and the
  // milliseconds of the day as a fraction, subtracted before that day.
  const int64_t days = FloorDiv(local, kTicksPerDay);
  const int64_t milliseconds = (local - days * kTicksPerDay) / 10'000;
  const auto date = static_cast<double>(days - kDaysFrom1601To1899);
  const double time = static_cast<double>(milliseconds) / 86'400'000.0;
  have_last_ = true;
  last_stamp_ = value;
  last_date_ = date >= 0 ? date + time : date - time;
  return last_date_;
}

}  // namespace quillon::detail
