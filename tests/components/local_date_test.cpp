// The local date of a file time, in zones east and west of Greenwich, with and without
// summer time.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "quillon/file_time_to_date_time.h"
#include "quillon/rtl/exceptions.h"
#include "support/time_zone.h"

namespace quillon {
namespace {

using platform::FILETIME;

constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr uint64_t kTicksPerHour = kTicksPerSecond * 3600;
constexpr uint64_t kYear10000 = uint64_t{3'067'671} * 86'400 * kTicksPerSecond;

FILETIME AtUnix(int64_t seconds) {
  return platform::UnixTimeToFileTime(seconds, 0);
}

// The framework's value of a calendar date and time: before 30 December 1899 the time of
// day counts away from zero.
rtl::TDateTime Local(uint16_t y, uint16_t m, uint16_t d, uint16_t h, uint16_t n, uint16_t s = 0) {
  const rtl::TDateTime date = rtl::EncodeDate(y, m, d);
  const rtl::TDateTime time = rtl::EncodeTime(h, n, s, 0);
  return date >= 0 ? date + time : date - time;
}

TEST(FileTimeToDateTime, GivesTheLocalDateInEveryZone) {
  constexpr const char* kArgentina = "<-03>3";      // west, no summer time
  constexpr const char* kIndia = "<+0530>-5:30";    // east, no summer time, half an hour
  constexpr const char* kBakerIsland = "<-12>12";   // the farthest west
  constexpr const char* kLineIslands = "<+14>-14";  // the farthest east
  struct Case {
    const char* zone;
    FILETIME time;
    rtl::TDateTime expected;
  };
  const Case cases[] = {
      // The first file time (what a file dated before 1601 gets).
      {test::kUsEastern, FILETIME{}, Local(1600, 12, 31, 19, 0)},
      {kArgentina, FILETIME{}, Local(1600, 12, 31, 21, 0)},
      {kBakerIsland, FILETIME{}, Local(1600, 12, 31, 12, 0)},
      {"UTC0", FILETIME{}, Local(1601, 1, 1, 0, 0)},
      {test::kCentralEurope, FILETIME{}, Local(1601, 1, 1, 1, 0)},
      {kIndia, FILETIME{}, Local(1601, 1, 1, 5, 30)},
      {kLineIslands, FILETIME{}, Local(1601, 1, 1, 14, 0)},
      // Summer and winter of 2024, whatever the date of the run.
      {test::kUsEastern, AtUnix(1'720'000'000), Local(2024, 7, 3, 5, 46, 40)},
      {test::kUsEastern, AtUnix(1'704'067'200), Local(2023, 12, 31, 19, 0)},
      {test::kCentralEurope, AtUnix(1'720'000'000), Local(2024, 7, 3, 11, 46, 40)},
      {test::kCentralEurope, AtUnix(1'704'067'200), Local(2024, 1, 1, 1, 0)},
      {kArgentina, AtUnix(1'720'000'000), Local(2024, 7, 3, 6, 46, 40)},
      {kIndia, AtUnix(1'720'000'000), Local(2024, 7, 3, 15, 16, 40)},
      // Just before the year 10000 locally, though past it in UTC.
      {test::kUsEastern, platform::UInt64ToFileTime(kYear10000 + 3 * kTicksPerHour),
       Local(9999, 12, 31, 22, 0)},
  };
  for (const Case& c : cases) {
    test::ScopedTimeZone zone(c.zone);
    EXPECT_EQ(FileTimeToDateTime(c.time), c.expected) << c.zone << " " << platform::FileTimeToUInt64(c.time);
  }
}

TEST(FileTimeToDateTime, FailsOnlyForALocalDateAfterTheYear9999) {
  struct Case {
    const char* zone;
    uint64_t time;
  };
  const Case cases[] = {
      {"UTC0", kYear10000},
      {"<+14>-14", kYear10000 - 12 * kTicksPerHour},  // 9999-12-31 12:00 UTC is 10000 there
      {test::kUsEastern, uint64_t{1} << 63},
      {test::kUsEastern, UINT64_MAX},
  };
  for (const Case& c : cases) {
    test::ScopedTimeZone zone(c.zone);
    try {
      FileTimeToDateTime(platform::UInt64ToFileTime(c.time));
      ADD_FAILURE() << c.zone << " " << c.time;
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
  }
}

}  // namespace
}  // namespace quillon
