/*
 * Converts between calendar fields and a date-time held as a double. The whole part counts days
 * from 30 December 1899; the fraction is the time of day, running forward even when the value is
 * negative. Encoding checks its fields and throws EConvertError on bad ones. Decoding goes through
 * Split, so DecodeDate and DecodeTime agree on rounding, and gives zeros for values out of range.
 */
#include "quillon/rtl/datetime.h"

#include <cmath>
#include <ctime>

#include "quillon/rtl/exceptions.h"

namespace quillon::rtl {
namespace {

constexpr int64_t kMsecsPerDay = 86400000;
// Days from 1 January of year 1 to 30 December 1899.
constexpr int64_t kDateDelta = 693594;

constexpr int kDaysInMonth[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                     {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Day number counted from 1 January of year 1 (that day is 1).
int64_t DayNumber(int year, int month, int day) {
  const auto& days = kDaysInMonth[IsLeapYear(year)];
  int64_t n = day;
  for (int m = 0; m < month - 1; ++m) n += days[m];
  const int64_t y = year - 1;
  // 30 December 1899 gives 364 + 692770 + 474 - 18 + 4 = 693594, which is kDateDelta, so
  // EncodeDate returns 0 for it.
  return n + y * 365 + y / 4 - y / 100 + y / 400;
}

// True for values within years 1..9999, the only ones Split may see.
bool InRange(TDateTime value) {
  return std::isfinite(value) && value > -693594.0 && value < 2958466.0;
}

// Splits a value into whole days since 1 January of year 1 (that day is 1) and milliseconds.
void Split(TDateTime value, int64_t& day, int64_t& msec) {
  const double whole = std::trunc(value);
  // The sign belongs to the day alone: -1.25 is day 693593 at 21600000 ms, or 06:00.
  msec = std::llround(std::fabs(value - whole) * static_cast<double>(kMsecsPerDay));
  day = kDateDelta + static_cast<int64_t>(whole);
  if (msec >= kMsecsPerDay) {  // rounding reached midnight of the next calendar day
    msec -= kMsecsPerDay;
    ++day;
  }
}

}  // namespace

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

TDateTime EncodeDate(int year, int month, int day) {
  // The month is checked before it indexes the table.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > kDaysInMonth[IsLeapYear(year)][month - 1])
    throw EConvertError("Invalid argument to date encode");
  return static_cast<double>(DayNumber(year, month, day) - kDateDelta);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    throw EConvertError("Invalid argument to time encode");
  const int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<double>(ms) / static_cast<double>(kMsecsPerDay);
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  year = month = day = 0;
  if (!InRange(value)) return;
  int64_t n = 0, msec = 0;
  Split(value, n, msec);
  if (n <= 0) return;
  // Walk 400-, 100-, 4- and 1-year cycles down from day n.
  int64_t d = n - 1;
  int64_t y = 1;
  y += 400 * (d / 146097);
  d %= 146097;
  int64_t c = d / 36524;
  // The last day of a 400-year cycle, d = 146096, divides to 4 because the fourth century is one
  // day longer; 3 keeps it in that century.
  if (c == 4) c = 3;
  y += 100 * c;
  d -= c * 36524;
  y += 4 * (d / 1461);
  d %= 1461;
  int64_t k = d / 365;
  // Likewise for 31 December of a leap year: d = 1460 divides to 4, which would name the following
  // year.
  if (k == 4) k = 3;
  y += k;
  d -= k * 365;
  const auto& days = kDaysInMonth[IsLeapYear(static_cast<int>(y))];
  int m = 0;
  while (d >= days[m]) d -= days[m++];
  year = static_cast<int>(y);
  month = m + 1;
  day = static_cast<int>(d) + 1;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
  hour = minute = second = millisecond = 0;
  if (!InRange(value)) return;
  int64_t day = 0, msec = 0;
  Split(value, day, msec);
  hour = static_cast<int>(msec / 3600000);
  minute = static_cast<int>(msec / 60000 % 60);
  second = static_cast<int>(msec / 1000 % 60);
  millisecond = static_cast<int>(msec % 1000);
}

TDateTime SystemTimeToDateTime(const TSystemTime& t) {
  const TDateTime date = EncodeDate(t.wYear, t.wMonth, t.wDay);
  const TDateTime time = EncodeTime(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  // 29 December 1899 at 06:00 is -1 - 0.25 = -1.25; adding would give -0.75, which decodes as
  // 18:00 on the 30th.
  return date >= 0 ? date + time : date - time;
}

TFormatSettings& FormatSettings() {
  // Built on the first call and returned by reference, so later callers see changes made through
  // it.
  static TFormatSettings settings = TFormatSettings::FromLocale("");
  return settings;
}

}  // namespace quillon::rtl
