// The formats and names of a Windows locale (GetLocaleInfoEx), and the system's error texts
// (FormatMessage).
#include <gtest/gtest.h>

#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"

namespace quillon::rtl {
namespace {

TEST(FormatSettings, TakeThePicturesAndNamesOfTheLocale) {
  const TFormatSettings us = TFormatSettings::FromLocale("en-US");
  EXPECT_EQ(us.ShortDateFormat, "m/d/yyyy");
  EXPECT_EQ(us.DateSeparator, '/');
  EXPECT_EQ(us.LongTimeFormat, "h:nn:ss ampm");
  EXPECT_EQ(us.TimeAMString, "AM");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 7, 4) + EncodeTime(13, 5, 9, 0), us), "7/4/2026 1:05:09 PM");
  const TFormatSettings de = TFormatSettings::FromLocale("de-DE");
  // Day first, dots, 24 hours (with or without leading zeros, as the system's data has it).
  EXPECT_EQ(de.DateSeparator, '.');
  EXPECT_DOUBLE_EQ(StrToDate("03.02.2004", de), EncodeDate(2004, 2, 3));
  EXPECT_EQ(de.LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(de.LongMonthNames[6], "Juli");
  EXPECT_EQ(de.ShortDayNames[0].substr(0, 2), "So");  // Sunday first, as the framework counts
  EXPECT_EQ(de.LongDayNames[6], "Samstag");
  // POSIX names and "C" mean nothing to Windows: the C conventions.
  EXPECT_EQ(TFormatSettings::FromLocale("C").ShortDateFormat, "mm/dd/yy");
  EXPECT_EQ(TFormatSettings::FromLocale("xx-NOWHERE").ShortDateFormat, "mm/dd/yy");
}

TEST(EInOutError, CarriesTheSystemsCodeAndText) {
  const EInOutError missing = EInOutError::FromErrno(2);  // ERROR_FILE_NOT_FOUND
  EXPECT_EQ(missing.ErrorCode(), 2);
  EXPECT_FALSE(missing.Message().empty());
  EXPECT_NE(missing.Message().back(), '\n');
  EXPECT_NE(EInOutError::FromErrno(5).Message(), missing.Message());  // ERROR_ACCESS_DENIED
}

}  // namespace
}  // namespace quillon::rtl
