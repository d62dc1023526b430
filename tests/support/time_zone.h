// Sets the process's time zone for the lifetime of the guard, then puts the old one back. The
// zone is given as a POSIX TZ rule ("CET-1CEST,M3.5.0,M10.5.0/3"): on POSIX it becomes TZ; on
// Windows the same rules become the zone that file times are converted by (the forms the tests
// use: names, offsets [+-]h[:mm], and Mm.w.d[/h] changes).
#pragma once

#include <memory>

namespace quillon::test {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// Central European rules written out, so no time-zone database is needed: UTC+1 in winter,
// UTC+2 from the last Sunday of March to the last Sunday of October.
inline constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// US Eastern rules: UTC-5 in winter, UTC-4 in summer.
inline constexpr const char* kUsEastern = "EST5EDT,M3.2.0,M11.1.0";

}  // namespace quillon::test
