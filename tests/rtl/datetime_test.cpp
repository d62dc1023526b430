#include <gtest/gtest.h>

#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"

namespace quillon::rtl {
namespace {

TEST(EncodeDate, CountsDaysFromTheEpochBothWays) {
  struct Case {
    int y, m, d;
    double value;
  } cases[] = {{1899, 12, 30, 0},   {1899, 12, 31, 1},  {1900, 1, 1, 2},         {1899, 12, 29, -1},
               {2000, 1, 1, 36526}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}, {2024, 2, 29, 45351}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    DecodeDate(c.value, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.value;
  }
}

TEST(EncodeDate, RejectsDatesOutsideTheCalendar) {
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
  EXPECT_DOUBLE_EQ(SystemTimeToDateTime(after), 2.25);
  TSystemTime before{.wYear = 1899, .wMonth = 12, .wDay = 29, .wHour = 6};
  EXPECT_DOUBLE_EQ(SystemTimeToDateTime(before), -1.25);
  int h, n, s, ms;
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ(h, 6);
  TSystemTime bad{.wYear = 10000, .wMonth = 1, .wDay = 1};
  EXPECT_THROW(SystemTimeToDateTime(bad), EConvertError);
}

TEST(DateTimeToStr, ShowsTheTimeUnlessMidnight) {
  TFormatSettings c;  // the C locale's conventions
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 7, 4), c), "07/04/26");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 7, 4) + EncodeTime(13, 5, 9, 0), c), "07/04/26 13:05:09");
  TFormatSettings de = c;
  de.ShortDateFormat = "dd/mm/yyyy";
  de.DateSeparator = '.';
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

TEST(StrToDate, ParsesInTheLocaleOrder) {
  TFormatSettings c;
  EXPECT_DOUBLE_EQ(StrToDate("01/01/00", c), EncodeDate(2000, 1, 1));
  EXPECT_DOUBLE_EQ(StrToDate("12/31/1999", c), EncodeDate(1999, 12, 31));
  EXPECT_DOUBLE_EQ(StrToDate(" 2/3/2004 ", c), EncodeDate(2004, 2, 3));
  TFormatSettings dmy = c;
  dmy.ShortDateFormat = "dd/mm/yyyy";
  dmy.DateSeparator = '.';
  EXPECT_DOUBLE_EQ(StrToDate("03.02.2004", dmy), EncodeDate(2004, 2, 3));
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
  std::tm local{};
  localtime_r(&now, &local);
  const int current = local.tm_year + 1900;
  EXPECT_LE(std::abs(year - current), 50);
  EXPECT_EQ(year % 100, 99);
}

}  // namespace
}  // namespace quillon::rtl
