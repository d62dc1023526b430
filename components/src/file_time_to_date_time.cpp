#include "quillon/file_time_to_date_time.h"

namespace quillon {

rtl::TDateTime FileTimeToDateTime(const platform::FILETIME& FileTime) {
  // Fields the platform could not fill stay zero, which no date has: a failed step ends in
  // the conversion error instead of a date made up from fields never set.
  platform::SYSTEMTIME fields{};
  platform::FILETIME local;
  if (platform::FileTimeToLocalFileTime(FileTime, local)) platform::FileTimeToSystemTime(local, fields);
  return rtl::SystemTimeToDateTime(fields);
}

}  // namespace quillon
