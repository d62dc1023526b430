/*
 * Pins down how dates and times map to a double that counts days from 30 December 1899, with the
 * time of day as the fraction. The encoders and decoders are first checked against fixed day
 * numbers, then the text forms are checked on values that EncodeDate and EncodeTime build, and
 * last the parsing of text back into a date. Formatting and parsing take a TFormatSettings as an
 * argument, so a test changes the conventions in its own copy. One test also reads the system
 * clock, because the century of a two-digit year depends on today.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <utility>
#include <vector>

#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"

namespace quillon::rtl {
namespace {

TEST(EncodeDate, CountsDaysFromTheEpochBothWays) {
  // Covers the epoch and its two neighbours, a leap day, and the first and last dates that the
  // calendar accepts (years 1 and 9999).
  struct Case {
    int y, m, d;
    double value;
  } cases[] = {{1899, 12, 30, 0},   {1899, 12, 31, 1},  {1900, 1, 1, 2},         {1899, 12, 29, -1},
               {2000, 1, 1, 36526}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}, {2024, 2, 29, 45351}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    DecodeDate(c.value, y, m, d);
    // Packs the fields into one number, 2024-02-29 as 20240229, so one comparison covers all
    // three.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.value;
  }
}

TEST(EncodeDate, RejectsDatesOutsideTheCalendar) {
  // Years 0 and 10000 lie just outside the range; the others fail on the month, or on the length
  // of a month in that year.
  for (auto [y, m, d] : {std::tuple{0, 1, 1}, {10000, 1, 1}, {2023, 2, 29}, {2024, 13, 1}, {2024, 4, 31}}) {
    try {
      EncodeDate(y, m, d);
      ADD_FAILURE() << y << "-" << m << "-" << d;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
  }
}

TEST(SystemTimeToDateTime, SubtractsTheTimeBeforeTheEpoch) {
  TSystemTime after{.wYear = 1900, .wMonth = 1, .wDay = 1, .wHour = 6};
  // 1 January 1900 is day 2 and six hours are a quarter of a day, so 2 + 0.25.
  EXPECT_DOUBLE_EQ(SystemTimeToDateTime(after), 2.25);
  TSystemTime before{.wYear = 1899, .wMonth = 12, .wDay = 29, .wHour = 6};
  // Before the epoch the day number is negative but the fraction still counts forward from
  // midnight, so 6:00 on day -1 is -1 - 0.25, not -1 + 0.25.
  EXPECT_DOUBLE_EQ(SystemTimeToDateTime(before), -1.25);
  int h, n, s, ms;
  DecodeTime(-1.25, h, n, s, ms);
  // Decoding uses the size of the fraction without its sign; otherwise -1.25 would read as 18:00.
  EXPECT_EQ(h, 6);
  TSystemTime bad{.wYear = 10000, .wMonth = 1, .wDay = 1};
  EXPECT_THROW(SystemTimeToDateTime(bad), EConvertError);
}

TEST(DecodeDate, RoundsToTheNextCalendarDayOnBothSidesOfTheEpoch) {
  // Half a millisecond before midnight rounds up to the next day, whose number is one more
  // also before the epoch (-1.9999999999 is late on 29 December 1899).
  struct Case {
    // Each value is about a thousandth of a millisecond short of midnight. -1.99999999999 is the
    // end of day -1, so it rounds up to day 0 (30 December), not down to -2.
    double value;
    int ymd;
  } cases[] = {{1.99999999999, 19000101}, {-1.99999999999, 18991230}, {-2.99999999999, 18991229}};
  for (const Case& c : cases) {
    int y, m, d, h, n, s, ms;
    DecodeDate(c.value, y, m, d);
    DecodeTime(c.value, h, n, s, ms);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.ymd) << c.value;
    // A date rounded up must come with a time of zero; if only one of the two decoders rounded,
    // the result would be off by a day.
    EXPECT_EQ(h + n + s + ms, 0) << c.value;
  }
}

TEST(DateTimeToStr, ValuesOutsideTheCalendarGiveZeroFields) {
  // A stored form or a caller may hand any double; none may crash the text forms.
  TFormatSettings c;
  // The weekday stands first to show that it becomes empty text: only the space after it remains
  // in front of the zeros.
  c.ShortDateFormat = "ddd dd/mm/yyyy";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The last two are just past the ends: 2958465 is 31 December 9999 and -693593 is 1 January of
  // year 1.
  for (double v : {1e300, -1e300, 4.5e99, nan, inf, -inf, 2958466.0, -693594.5}) {
    EXPECT_EQ(DateTimeToStr(v, c), " 00/00/0000") << v;
    int h, n, s, ms;
    DecodeTime(v, h, n, s, ms);
    EXPECT_EQ(h + n + s + ms, 0) << v;
  }
}

TEST(FormatDateTime, NamesTheWeekday) {
  TFormatSettings c;
  struct Case {
    int y, m, d;
    const char* name;
  } cases[] = {{1899, 12, 30, "Saturday"}, {1899, 12, 29, "Friday"}, {1900, 1, 1, "Monday"},
               {1, 1, 1, "Monday"},        {2026, 7, 4, "Saturday"}, {9999, 12, 31, "Friday"}};
  for (const Case& k : cases) {
    const double date = EncodeDate(k.y, k.m, k.d);
    EXPECT_EQ(FormatDateTime("dddd", date, c), k.name) << k.y << "-" << k.m;
    // Adds the time away from zero so that the day stays the same: 29 December 1899 is -1, and
    // 18:00 on it is -1.75.
    EXPECT_EQ(FormatDateTime("dddd", date >= 0 ? date + 0.75 : date - 0.75, c), k.name) << k.y << "-" << k.m;
  }
  EXPECT_EQ(FormatDateTime("ddd", EncodeDate(2026, 7, 4), c), "Sat");
}

TEST(DateTimeToStr, ShowsTheTimeUnlessMidnight) {
  TFormatSettings c;  // the C locale's conventions
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 7, 4), c), "07/04/26");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 7, 4) + EncodeTime(13, 5, 9, 0), c), "07/04/26 13:05:09");
  TFormatSettings de = c;
  de.ShortDateFormat = "dd/mm/yyyy";
  de.DateSeparator = '.';
  // A single second past midnight is enough to show the time. The '/' in the format stands for
  // DateSeparator, hence the dots.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 7, 4) + EncodeTime(0, 0, 1, 0), de), "04.07.2026 00:00:01");
}

TEST(FormatSettings, FollowTheLocale) {
  const TFormatSettings c = TFormatSettings::FromLocale("C");
  EXPECT_EQ(c.ShortDateFormat, "mm/dd/yy");
  EXPECT_EQ(c.DateSeparator, '/');
  EXPECT_EQ(c.LongTimeFormat, "hh:nn:ss");
  // A locale that is not installed leaves the C conventions.
  EXPECT_EQ(TFormatSettings::FromLocale("xx_NOWHERE.UTF-8").ShortDateFormat, "mm/dd/yy");
}

TEST(FormatDateTime, NamesMonthsAndDaysInTheSettingsWords) {
  TFormatSettings c;
  EXPECT_EQ(FormatDateTime("ddd dddd mmm mmmm", EncodeDate(2026, 7, 4), c), "Sat Saturday Jul July");
  TFormatSettings other = c;
  // The name arrays start at 0 with Sunday and January, so index 6 is both Saturday and July.
  other.ShortDayNames[6] = "Sa";
  other.LongDayNames[6] = "Samstag";
  other.ShortMonthNames[6] = "Jul.";
  other.LongMonthNames[6] = "Juli";
  EXPECT_EQ(FormatDateTime("ddd dddd mmm mmmm", EncodeDate(2026, 7, 4), other), "Sa Samstag Jul. Juli");
}

TEST(FormatDateTime, EveryLetterInManyFormatsInTurn) {
  // More formats than are kept read, each asked for twice in a row and the list twice over, so that
  // kept, replaced and new ones all give their own text.
  TFormatSettings c;
  c.TimeAMString = "am";
  c.TimePMString = "pm";
  const TDateTime value = EncodeDate(2026, 7, 4) + EncodeTime(13, 5, 9, 7);
  // Minutes are n, since m is the month. With ampm the hour runs on the 12-hour clock, so 13
  // becomes 1. Quoted text is copied without its quotes, and so is a letter with no meaning, such
  // as x.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"d dd ddd dddd", "4 04 Sat Saturday"},
      {"m mm mmm mmmm", "7 07 Jul July"},
      {"y yy yyy yyyy", "26 26 2026 2026"},
      {"h hh n nn s ss z zzz", "13 13 5 05 9 09 7 007"},
      {"h:nn ampm", "1:05 pm"},
      {"mm/dd/yy hh::nn", "07/04/26 13::05"},
      {"'d m' \"y\" x", "d m y x"},
      {"", ""},
  };
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& [format, text] : cases) {
      EXPECT_EQ(FormatDateTime(format, value, c), text) << format;
      EXPECT_EQ(FormatDateTime(format, value, c), text) << format;
    }
  c.DateSeparator = '-';  // a kept format takes the settings of each call
  EXPECT_EQ(FormatDateTime("mm/dd/yy hh::nn", value, c), "07-04-26 13::05");
}

TEST(StrToDate, ParsesInTheLocaleOrder) {
  TFormatSettings c;
  EXPECT_DOUBLE_EQ(StrToDate("01/01/00", c), EncodeDate(2000, 1, 1));
  EXPECT_DOUBLE_EQ(StrToDate("12/31/1999", c), EncodeDate(1999, 12, 31));
  // Blanks around the text and single-digit fields are accepted.
  EXPECT_DOUBLE_EQ(StrToDate(" 2/3/2004 ", c), EncodeDate(2004, 2, 3));
  TFormatSettings dmy = c;
  dmy.ShortDateFormat = "dd/mm/yyyy";
  dmy.DateSeparator = '.';
  EXPECT_DOUBLE_EQ(StrToDate("03.02.2004", dmy), EncodeDate(2004, 2, 3));
  // In turn: empty text, month 13, a stray letter, the wrong separator, a day that February lacks,
  // a fourth field and a missing year.
  for (const char* bad : {"", "13/01/00", "x1/01/00", "01-01-00", "02/30/2000", "1/2/3/4", "1/2/"}) {
    try {
      StrToDate(bad, c);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid date");
    }
  }
}

TEST(StrToDate, PutsTwoDigitYearsWithinFiftyYearsOfNow) {
  TFormatSettings c;
  int year, m, d;
  DecodeDate(StrToDate("01/01/99", c), year, m, d);
  const std::time_t now = std::time(nullptr);
  const int current = std::localtime(&now)->tm_year + 1900;
  // 99 can mean 1999 or 2099, and the nearer one is taken: seen from 2026 they are 27 and 73 years
  // away, which gives 1999. Comparing with the clock keeps the test valid in later years.
  EXPECT_LE(std::abs(year - current), 50);
  EXPECT_EQ(year % 100, 99);
}

}  // namespace
}  // namespace quillon::rtl
