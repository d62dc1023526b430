// A POSIX TZ rule turned into the Windows zone record that file times are converted by.
#include "support/time_zone.h"

#include <windows.h>

#include <cctype>
#include <stdexcept>
#include <string>

#include "quillon/platform/win32_time_zone.h"

namespace quillon::test {
namespace {

class RuleReader {
 public:
  explicit RuleReader(const char* rule) : text_(rule) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  bool Take(char c) {
    if (AtEnd() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // A zone's name: three letters or more, or any text in <>.
  void Name() {
    if (Take('<')) {
      const size_t end = text_.find('>', at_);
      if (end == std::string::npos) Fail();
      at_ = end + 1;
      return;
    }
    const size_t begin = at_;
    while (!AtEnd() && std::isalpha(static_cast<unsigned char>(text_[at_])) != 0) ++at_;
    if (at_ - begin < 3) Fail();
  }
  bool AtNumber() const {
    return !AtEnd() && (std::isdigit(static_cast<unsigned char>(text_[at_])) != 0 || text_[at_] == '+' ||
                        text_[at_] == '-');
  }
  int Number() {
    const bool negative = Take('-');
    if (!negative) Take('+');
    const int value = Digits();
    return negative ? -value : value;
  }
  // An offset [+-]h[:mm], in minutes.
  int Offset() {
    const bool negative = Take('-');
    if (!negative) Take('+');
    int minutes = Digits() * 60;
    if (Take(':')) minutes += Digits();
    return negative ? -minutes : minutes;
  }
  // Mm.w.d[/h]: the w-th (5: last) weekday d of month m, at hour h (default 2).
  SYSTEMTIME Change() {
    if (!Take('M')) Fail();
    SYSTEMTIME change{};
    change.wMonth = static_cast<WORD>(Number());
    if (!Take('.')) Fail();
    change.wDay = static_cast<WORD>(Number());
    if (!Take('.')) Fail();
    change.wDayOfWeek = static_cast<WORD>(Number());
    change.wHour = static_cast<WORD>(Take('/') ? Number() : 2);
    return change;
  }
  int Digits() {
    if (AtEnd() || std::isdigit(static_cast<unsigned char>(text_[at_])) == 0) Fail();
    int value = 0;
    while (!AtEnd() && std::isdigit(static_cast<unsigned char>(text_[at_])) != 0)
      value = value * 10 + (text_[at_++] - '0');
    return value;
  }
  [[noreturn]] void Fail() const {
    throw std::invalid_argument("time-zone rule the test zone cannot read: " + text_);
  }

 private:
  std::string text_;
  size_t at_ = 0;
};

}  // namespace

struct ScopedTimeZone::Saved {};

ScopedTimeZone::ScopedTimeZone(const char* zone) {
  RuleReader rule(zone);
  TIME_ZONE_INFORMATION info{};
  rule.Name();
  // The POSIX offset is counted westwards, as Windows counts its bias.
  const int standard = rule.Offset();
  info.Bias = standard;
  if (!rule.AtEnd()) {
    rule.Name();
    const int daylight = rule.AtNumber() ? rule.Offset() : standard - 60;
    info.DaylightBias = daylight - standard;
    if (!rule.Take(',')) rule.Fail();
    info.DaylightDate = rule.Change();
    if (!rule.Take(',')) rule.Fail();
    info.StandardDate = rule.Change();
  }
  if (!rule.AtEnd()) rule.Fail();
  platform::SetTimeZoneRules(info);
}

ScopedTimeZone::~ScopedTimeZone() {
  platform::SetTimeZoneRules(std::nullopt);
}

}  // namespace quillon::test
