// The framework's date-time value and its text forms.
//
// A TDateTime counts days from 30 December 1899 00:00 in its whole part; the fraction is the
// part of the day elapsed. Before that day the value is the negative day count minus the
// fraction (-1.25 is 29 December 1899, 06:00). Years 1 to 9999 are valid.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "quillon/rtl_export.h"

namespace quillon::rtl {

using TDateTime = double;

// Calendar fields of one instant, as the system's clock services give them.
struct QUILLON_RTL_EXPORT TSystemTime {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;
  uint16_t wDayOfWeek = 0;
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};

// Days from 30 December 1899 to the date; fails with EConvertError "Invalid argument to date
// encode" outside years 1..9999 or for a day the month does not have.
QUILLON_RTL_EXPORT TDateTime EncodeDate(int year, int month, int day);
// The part of the day; fails with EConvertError "Invalid argument to time encode" beyond
// 23:59:59.999.
QUILLON_RTL_EXPORT TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
// Date and time fields of `value`, rounded to the millisecond. Values outside years 1..9999
// give year 0 and the other fields 0.
QUILLON_RTL_EXPORT void DecodeDate(TDateTime value, int& year, int& month, int& day);
QUILLON_RTL_EXPORT void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);
// Date part D plus time part T, or D - T when D is negative (days before 30 December 1899).
QUILLON_RTL_EXPORT TDateTime SystemTimeToDateTime(const TSystemTime& time);
// The leap-year rule of the Gregorian calendar.
QUILLON_RTL_EXPORT bool IsLeapYear(int year);

// The date and time conventions of the user's locale, in the framework's format letters
// (d, dd, m, mm, yy, yyyy; h, hh, n, nn, s, ss, ampm). "/" in a format stands for
// DateSeparator and ":" for TimeSeparator.
struct QUILLON_RTL_EXPORT TFormatSettings {
  std::string ShortDateFormat = "mm/dd/yy";
  char DateSeparator = '/';
  std::string LongTimeFormat = "hh:nn:ss";
  char TimeSeparator = ':';
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  // Names for mmm, mmmm (January first) and ddd, dddd (Sunday first).
  std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};
  std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
  // A two-digit year is put in the century that brings it within this many years of the
  // current year.
  int TwoDigitYearCenturyWindow = 50;

  // The conventions of the named LC_TIME locale ("" for the one the environment selects);
  // the C locale's when that locale cannot be loaded.
  static TFormatSettings FromLocale(const char* locale_name);

  bool operator==(const TFormatSettings&) const = default;
};

// The process's settings: read from the environment's LC_TIME locale on first use; a
// program or test may change them.
QUILLON_RTL_EXPORT TFormatSettings& FormatSettings();

// The short date, then a blank and the long time unless the time of day is exactly midnight.
QUILLON_RTL_EXPORT std::string DateTimeToStr(TDateTime value,
                                             const TFormatSettings& settings = FormatSettings());
// The text of `value` under a format of the framework's letters.
QUILLON_RTL_EXPORT std::string FormatDateTime(std::string_view format, TDateTime value,
                                              const TFormatSettings& settings = FormatSettings());
// Parses a date in the order of ShortDateFormat, fields separated by DateSeparator; a missing
// year is the current one. Fails with EConvertError "'%s' is not a valid date".
QUILLON_RTL_EXPORT TDateTime StrToDate(std::string_view text,
                                       const TFormatSettings& settings = FormatSettings());

}  // namespace quillon::rtl
