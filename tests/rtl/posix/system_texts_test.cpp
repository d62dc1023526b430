// The names of a POSIX locale (LC_TIME), and the system's error texts (strerror).
#include <gtest/gtest.h>
#include <locale.h>

#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"

namespace quillon::rtl {
namespace {

TEST(FormatSettings, TakeTheNamesOfTheLocale) {
  // Only where the machine has the locale; the C locale's names hold everywhere.
  EXPECT_EQ(TFormatSettings::FromLocale("C").LongMonthNames[6], "July");
  locale_t german = newlocale(LC_TIME_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
  if (!german) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  freelocale(german);
  const TFormatSettings de = TFormatSettings::FromLocale("de_DE.UTF-8");
  EXPECT_EQ(de.LongMonthNames[6], "Juli");
  EXPECT_EQ(de.LongDayNames[6], "Samstag");
}

TEST(EInOutError, CarriesTheSystemsCodeAndText) {
  const EInOutError e = EInOutError::FromErrno(2);
  EXPECT_EQ(e.ErrorCode(), 2);
  EXPECT_EQ(e.Message(), "No such file or directory");
}

}  // namespace
}  // namespace quillon::rtl
