#include "support/time_zone.h"

#include <time.h>

#include <optional>

#include "support/scoped_env.h"

namespace quillon::test {

struct ScopedTimeZone::Saved {
  std::optional<ScopedEnv> tz;
};

ScopedTimeZone::ScopedTimeZone(const char* zone) : saved_(std::make_unique<Saved>()) {
  saved_->tz.emplace("TZ", zone);
  ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  saved_->tz.reset();  // the old zone back before the C library reads it again
  ::tzset();
}

}  // namespace quillon::test
