// Sets the process's time zone for the lifetime of the guard (TZ), then puts the old one back.
#pragma once

#include <time.h>

#include <optional>

#include "support/scoped_env.h"

namespace quillon::test {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    tz_.emplace("TZ", zone);
    ::tzset();
  }
  ~ScopedTimeZone() {
    tz_.reset();  // the old zone back before the C library reads it again
    ::tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<ScopedEnv> tz_;
};

// Central European rules written out, so no time-zone database is needed: UTC+1 in winter,
// UTC+2 from the last Sunday of March to the last Sunday of October.
inline constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// US Eastern rules: UTC-5 in winter, UTC-4 in summer.
inline constexpr const char* kUsEastern = "EST5EDT,M3.2.0,M11.1.0";

}  // namespace quillon::test
