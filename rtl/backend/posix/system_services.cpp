// Error messages and the local calendar over POSIX.
#include "system_services.h"

#include "quillon/rtl/exceptions.h"

#include <cstring>
#include <ctime>

namespace quillon::rtl {

std::string SysErrorMessage(int code) {
  char buffer[256];
  // GNU strerror_r returns the message, possibly in a static buffer rather than ours.
  return strerror_r(code, buffer, sizeof buffer);
}

int CurrentLocalYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

}  // namespace quillon::rtl
