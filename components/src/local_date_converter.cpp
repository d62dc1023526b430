#include "local_date_converter.h"

#include <time.h>

#include "quillon/rtl/exceptions.h"

namespace quillon::detail {

namespace {

constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr uint64_t kTicksPerDay = kTicksPerSecond * 86'400;
constexpr int64_t kUnixEpochSeconds = 11'644'473'600;
constexpr int64_t kDaysFrom1601To1899 = 109'205;                     // to 30 December 1899
constexpr uint64_t kYear10000 = uint64_t{3'067'671} * kTicksPerDay;  // 1 January 10000

[[noreturn]] void DateError() {
  throw rtl::EConvertError("Invalid argument to date encode");
}

bool OffsetOf(int64_t seconds, int64_t& offsetSeconds) {
  const auto instant = static_cast<time_t>(seconds);
  struct tm fields {};
  if (localtime_r(&instant, &fields) == nullptr) return false;
  offsetSeconds = fields.tm_gmtoff;
  return true;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

bool LocalDateConverter::OffsetAt(int64_t seconds, int64_t& offsetSeconds) {
  const int64_t hour = FloorDiv(seconds, 3600);
  HourOffset& slot = hours_[static_cast<size_t>(hour) % hours_.size()];
  if (slot.hour == hour) {
    offsetSeconds = slot.offsetSeconds;
    return true;
  }
  int64_t first = 0;
  int64_t last = 0;
  if (!OffsetOf(hour * 3600, first) || !OffsetOf(hour * 3600 + 3599, last))
    return OffsetOf(seconds, offsetSeconds);
  if (first != last) return OffsetOf(seconds, offsetSeconds);  // a change of rules within this hour
  slot = HourOffset{hour, first};
  offsetSeconds = first;
  return true;
}

rtl::TDateTime LocalDateConverter::operator()(const platform::FILETIME& fileTime) {
  const uint64_t value = platform::FileTimeToUInt64(fileTime);
  if (haveLast_ && value == lastStamp_) return lastDate_;
  const auto seconds = static_cast<int64_t>(value / kTicksPerSecond) - kUnixEpochSeconds;
  int64_t offset = 0;
  if (!OffsetAt(seconds, offset)) DateError();
  const uint64_t shift = static_cast<uint64_t>(offset < 0 ? -offset : offset) * kTicksPerSecond;
  if (offset < 0 ? value < shift : value > UINT64_MAX - shift) DateError();
  const uint64_t local = offset < 0 ? value - shift : value + shift;
  if (local >= kYear10000) DateError();  // also every value the calendar split refuses
  // What encoding the calendar fields gives: whole days since 30 December 1899, and the
  // milliseconds of the day as a fraction, subtracted before that day.
  const auto date = static_cast<double>(static_cast<int64_t>(local / kTicksPerDay) - kDaysFrom1601To1899);
  const auto milliseconds = static_cast<int64_t>(local % kTicksPerDay / 10'000);
  const double time = static_cast<double>(milliseconds) / 86'400'000.0;
  haveLast_ = true;
  lastStamp_ = value;
  lastDate_ = date >= 0 ? date + time : date - time;
  return lastDate_;
}

}  // namespace quillon::detail
