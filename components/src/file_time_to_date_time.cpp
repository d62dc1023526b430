#include "quillon/file_time_to_date_time.h"

#include "local_date_converter.h"

namespace quillon {

rtl::TDateTime FileTimeToDateTime(const platform::FILETIME& FileTime) {
  // One conversion for the finder and for everyone else, so they never differ.
  return detail::LocalDateConverter()(FileTime);
}

}  // namespace quillon
