/*
 * Checks the conversions between Unix time, 64-bit tick counts, FILETIME halves, calendar fields
 * and local time, mostly at the edges of their ranges. Expected tick values come from a small
 * helper that does the arithmetic on its own, so the code under test is not measured against
 * itself. The failing conversions are given a result filled beforehand, which must come back
 * unchanged.
 */
#include "quillon/platform/file_time.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "support/time_zone.h"

namespace quillon::platform {
namespace {

using test::ScopedTimeZone;

constexpr uint64_t kTicksPerSecond = 10'000'000;

// The sum must not be negative, so the earliest usable argument is -11'644'473'600, which gives
// tick 0.
uint64_t Ticks(int64_t unix_seconds) {
  return static_cast<uint64_t>(unix_seconds + 11'644'473'600) * kTicksPerSecond;
}

TEST(UnixTimeToFileTime, CountsHundredNanosecondsFrom1601AndClampsAtBothEnds) {
  EXPECT_EQ(FileTimeToUInt64(UnixTimeToFileTime(0, 0)), kUnixEpochAsFileTime);
  // A tick is 100 ns, so 999'999'999 ns gives 9'999'999 ticks and the last 99 ns are dropped; the
  // whole second adds 10'000'000.
  EXPECT_EQ(FileTimeToUInt64(UnixTimeToFileTime(1, 999'999'999)), kUnixEpochAsFileTime + 19'999'999);
  EXPECT_EQ(FileTimeToUInt64(UnixTimeToFileTime(-11'644'473'600, 0)), 0u);
  EXPECT_EQ(FileTimeToUInt64(UnixTimeToFileTime(-11'644'473'601, 0)), 0u);
  EXPECT_EQ(FileTimeToUInt64(UnixTimeToFileTime(INT64_MAX, 0)), UINT64_MAX);
  const FILETIME split = UInt64ToFileTime(0x0123'4567'89AB'CDEFULL);
  EXPECT_EQ(split.dwLowDateTime, 0x89AB'CDEFu);
  EXPECT_EQ(split.dwHighDateTime, 0x0123'4567u);
}

TEST(FileTimeToSystemTime, SplitsIntoCalendarFields) {
  struct Case {
    uint64_t ticks;
    SYSTEMTIME expected;  // year, month, weekday, day, hour, minute, second, millisecond
  };
  // Fractions are cut, not rounded: 7'899'999 ticks are 789.9999 ms and must read as 789. Weekdays
  // count from Sunday as 0.
  const Case cases[] = {
      {0, {1601, 1, 1, 1, 0, 0, 0, 0}},  // a Monday
      {kUnixEpochAsFileTime, {1970, 1, 4, 1, 0, 0, 0, 0}},
      {Ticks(1'709'210'096) + 7'899'999, {2024, 2, 4, 29, 12, 34, 56, 789}},  // leap day
      {Ticks(253'402'300'799) + 9'990'000, {9999, 12, 5, 31, 23, 59, 59, 999}},
      {Ticks(-2'209'161'600), {1899, 12, 6, 30, 0, 0, 0, 0}},
      {(uint64_t{1} << 63) - 1, {30828, 9, 4, 14, 2, 48, 5, 477}},
  };
  for (const Case& c : cases) {
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(UInt64ToFileTime(c.ticks), st)) << c.ticks;
    const SYSTEMTIME& e = c.expected;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(
        (std::array{st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour, st.wMinute, st.wSecond,
                    st.wMilliseconds}),
        (std::array{e.wYear, e.wMonth, e.wDayOfWeek, e.wDay, e.wHour, e.wMinute, e.wSecond, e.wMilliseconds}))
        << c.ticks;
  }
}

TEST(FileTimeToSystemTime, RefusesValuesFrom2To63AndLeavesTheFieldsAlone) {
  for (const uint64_t ticks : {uint64_t{1} << 63, UINT64_MAX}) {
    SYSTEMTIME st;
    st.wYear = 1234;
    EXPECT_FALSE(FileTimeToSystemTime(UInt64ToFileTime(ticks), st));
    EXPECT_EQ(st.wYear, 1234);
  }
}

TEST(FileTimeToLocalFileTime, UsesTheRulesInForceAtTheConvertedInstant) {
  struct Case {
    const char* zone;
    int64_t unixSeconds;
    int64_t offset_seconds;
  };
  const Case cases[] = {
      {"UTC0", 1'720'000'000, 0},
      {test::kCentralEurope, 1'720'000'000, 7200},  // 3 July 2024: summer time
      {test::kCentralEurope, 1'704'067'200, 3600},  // 1 January 2024: winter time
      {test::kUsEastern, 1'720'000'000, -4 * 3600},
      {test::kUsEastern, 1'704'067'200, -5 * 3600},
  };
  for (const Case& c : cases) {
    ScopedTimeZone zone(c.zone);
    FILETIME local;
    ASSERT_TRUE(FileTimeToLocalFileTime(UInt64ToFileTime(Ticks(c.unixSeconds) + 123), local));
    // The unsigned difference wraps for zones west of Greenwich, and the cast turns it back into a
    // negative number: -4 hours is -144'000'000'000 ticks. Subtracting 123 shows that the part
    // below a second survives.
    EXPECT_EQ(static_cast<int64_t>(FileTimeToUInt64(local) - Ticks(c.unixSeconds) - 123),
              c.offset_seconds * static_cast<int64_t>(kTicksPerSecond))
        << c.zone << " " << c.unixSeconds;
  }
}

TEST(FileTimeToLocalFileTime, FailsWithoutTouchingTheResultWhenTheShiftLeavesTheRange) {
  ScopedTimeZone zone(test::kUsEastern);
  // Tick 0 less the zone's hours would fall below zero, so the call must fail and this 42 must
  // remain.
  FILETIME local = UInt64ToFileTime(42);
  EXPECT_FALSE(FileTimeToLocalFileTime(UInt64ToFileTime(0), local));
  EXPECT_EQ(FileTimeToUInt64(local), 42u);
}

}  // namespace
}  // namespace quillon::platform
