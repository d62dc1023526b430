// The file-time conversion of quillon/file_time_to_date_time.h, made fast for a walk that
// converts three times per entry: the time-zone rules are not asked again for every stamp.
// FileTimeToDateTime is this conversion, so the finder and the properties never differ.
#pragma once

#include <array>
#include <cstdint>

#include "quillon/platform/file_time.h"
#include "quillon/rtl/datetime.h"

namespace quillon::detail {

class LocalDateConverter {
 public:
  // The local date of a file time, in any zone: west of Greenwich the first file times are
  // local times of 31 December 1600. Fails with EConvertError "Invalid argument to date
  // encode" only for a local date outside the years 1 to 9999.
  rtl::TDateTime operator()(const platform::FILETIME& file_time);

 private:
  // The UTC offset of one hour of UTC, when one offset holds through all of that hour.
  struct HourOffset {
    int64_t hour = INT64_MIN;
    int64_t offset_seconds = 0;
  };
  // Offset in force at `seconds` (since 1970); false when the platform cannot tell.
  bool OffsetAt(int64_t seconds, int64_t& offset_seconds);

  // A few hours remembered: stamps cluster at the times files were made and touched.
  std::array<HourOffset, 64> hours_{};
  // The last stamp converted: an entry's three stamps are often one and the same.
  bool have_last_ = false;
  uint64_t last_stamp_ = 0;
  rtl::TDateTime last_date_ = 0.0;
};

}  // namespace quillon::detail
