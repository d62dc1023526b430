// Date and time texts under the framework's format letters.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/format.h"
#include "system_services.h"

namespace quillon::rtl {
namespace {

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  return true;
}

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Appends `v` in decimal with at least `width` digits (1 to 4), zeros in front.
void AppendNumber(std::string& out, int v, int width) {
  if (v < 0) {  // a sign takes a place of the width of two, and "%03d" and "%04d" put it first
    out += width >= 3 ? Format(width == 3 ? "%03d" : "%04d", {v}) : IntToStr(v);
    return;
  }
  char digits[12];
  int n = 0;
  auto u = static_cast<unsigned>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  for (int i = n; i < width; ++i) out += '0';
  while (n > 0) out += digits[--n];
}

// A format read once into the steps that make its text, so that a format used for many values (every
// date of a listing) is not read again for each.
struct FormatPlan {
  enum Kind : uint8_t {
    kText,    // the literal `text`
    kNumber,  // `field` with at least `width` digits
    kShortDayName,
    kLongDayName,
    kShortMonthName,
    kLongMonthName,
    kAmPm,
    kDateSeparator,  // `count` of them
    kTimeSeparator,  // `count` of them
  };
  enum Field : uint8_t { kDay, kMonth, kYearOfCentury, kYear, kHour, kMinute, kSecond, kMsec };
  struct Step {
    Kind kind;
    Field field = kDay;
    int width = 1;
    size_t count = 1;
    std::string text;
  };
  std::string format;
  std::vector<Step> steps;
  bool twelve_hour = false;
  bool weekday = false;  // whether a step names the weekday
};

FormatPlan MakePlan(std::string_view format) {
  using Kind = FormatPlan::Kind;
  using Field = FormatPlan::Field;
  FormatPlan plan;
  plan.format = format;
  plan.twelve_hour =
      format.find("ampm") != std::string_view::npos || format.find("AMPM") != std::string_view::npos;
  auto add = [&](Kind kind, size_t count = 1) { plan.steps.push_back({.kind = kind, .count = count}); };
  auto number = [&](Field field, int width) {
    plan.steps.push_back({.kind = Kind::kNumber, .field = field, .width = width});
  };
  // One letter: as few digits as the number takes; more: `more` digits at least.
  auto digits = [](size_t run, int more = 2) { return run == 1 ? 1 : more; };
  auto add_text = [&](std::string_view text) {
    if (text.empty()) return;
    if (!plan.steps.empty() && plan.steps.back().kind == Kind::kText)
      plan.steps.back().text.append(text);
    else
      plan.steps.push_back({.kind = Kind::kText, .text = std::string(text)});
  };
  for (size_t i = 0; i < format.size();) {
    const char c = format[i];
    const char lower = Lower(c);
    size_t run = 1;
    while (i + run < format.size() && Lower(format[i + run]) == lower) ++run;
    if (c == '"' || c == '\'') {
      const size_t end = format.find(c, i + 1);
      add_text(format.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
      i = end == std::string_view::npos ? format.size() : end + 1;
      continue;
    }
    if (StartsWithNoCase(format, i, "ampm")) {
      add(Kind::kAmPm);
      i += 4;
      continue;
    }
    switch (lower) {
      case 'd':
        if (run <= 2)
          number(Field::kDay, digits(run));
        else
          add(run == 3 ? Kind::kShortDayName : Kind::kLongDayName);
        plan.weekday = plan.weekday || run >= 3;
        break;
      case 'm':
        if (run <= 2)
          number(Field::kMonth, digits(run));
        else
          add(run == 3 ? Kind::kShortMonthName : Kind::kLongMonthName);
        break;
      case 'y':
        if (run <= 2)
          number(Field::kYearOfCentury, 2);
        else
          number(Field::kYear, 4);
        break;
      case 'h':
        number(Field::kHour, digits(run));
        break;
      case 'n':
        number(Field::kMinute, digits(run));
        break;
      case 's':
        number(Field::kSecond, digits(run));
        break;
      case 'z':
        number(Field::kMsec, digits(run, 3));
        break;
      case '/':
        add(Kind::kDateSeparator, run);
        break;
      case ':':
        add(Kind::kTimeSeparator, run);
        break;
      default:
        add_text(format.substr(i, run));
        break;
    }
    i += run;
  }
  return plan;
}

// The plan of `format`, from the few this thread used last.
const FormatPlan& PlanFor(std::string_view format) {
  constexpr size_t kPlans = 4;  // a date and a time format at least, for DateTimeToStr
  thread_local std::array<FormatPlan, kPlans> plans;
  thread_local std::array<bool, kPlans> made{};
  thread_local size_t next = 0;
  for (size_t i = 0; i < kPlans; ++i)
    if (made[i] && plans[i].format == format) return plans[i];
  const size_t slot = next;
  next = (next + 1) % kPlans;
  plans[slot] = MakePlan(format);
  made[slot] = true;
  return plans[slot];
}

struct Fields {
  int year, month, day, hour, minute, second, msec;
};

Fields Decode(TDateTime value) {
  Fields f{};
  DecodeDate(value, f.year, f.month, f.day);
  DecodeTime(value, f.hour, f.minute, f.second, f.msec);
  return f;
}

void AppendFormatted(std::string& out, const FormatPlan& plan, const Fields& f,
                     const TFormatSettings& settings) {
  using Kind = FormatPlan::Kind;
  // Day 1 is 1 January of year 1, a Monday; the decoded date, so rounding agrees with "d". Past the year
  // 9999 the date cannot be encoded, and that error stands whatever the format.
  int weekday = -1;
  if (f.year > 0 && (plan.weekday || f.year > 9999)) {
    const int64_t day_number = static_cast<int64_t>(EncodeDate(f.year, f.month, f.day)) + 693594;
    weekday = static_cast<int>(day_number % 7);
  }
  const int hour = plan.twelve_hour ? (f.hour % 12 == 0 ? 12 : f.hour % 12) : f.hour;
  const int numbers[] = {f.day, f.month, f.year % 100, f.year, hour, f.minute, f.second, f.msec};
  for (const FormatPlan::Step& step : plan.steps) {
    switch (step.kind) {
      case Kind::kText:
        out += step.text;
        break;
      case Kind::kNumber:
        AppendNumber(out, numbers[step.field], step.width);
        break;
      case Kind::kShortDayName:
        if (weekday >= 0) out += settings.ShortDayNames[static_cast<size_t>(weekday)];
        break;
      case Kind::kLongDayName:
        if (weekday >= 0) out += settings.LongDayNames[static_cast<size_t>(weekday)];
        break;
      case Kind::kShortMonthName:
        if (f.month >= 1) out += settings.ShortMonthNames[static_cast<size_t>(f.month - 1)];
        break;
      case Kind::kLongMonthName:
        if (f.month >= 1) out += settings.LongMonthNames[static_cast<size_t>(f.month - 1)];
        break;
      case Kind::kAmPm:
        out += f.hour < 12 ? settings.TimeAMString : settings.TimePMString;
        break;
      case Kind::kDateSeparator:
        out.append(step.count, settings.DateSeparator);
        break;
      case Kind::kTimeSeparator:
        out.append(step.count, settings.TimeSeparator);
        break;
    }
  }
}

}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings) {
  std::string out;
  AppendFormatted(out, PlanFor(format), Decode(value), settings);
  return out;
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  const Fields fields = Decode(value);
  std::string text;
  text.reserve(24);
  AppendFormatted(text, PlanFor(settings.ShortDateFormat), fields, settings);
  if (fields.hour != 0 || fields.minute != 0 || fields.second != 0 || fields.msec != 0) {
    text += ' ';
    AppendFormatted(text, PlanFor(settings.LongTimeFormat), fields, settings);
  }
  return text;
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& settings) {
  auto fail = [&]() -> EConvertError { return EConvertError(Format("'%s' is not a valid date", {text})); };
  // The order of day, month and year in the short format.
  std::string order;
  for (char c : settings.ShortDateFormat) {
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
  }
  if (order.size() != 3) order = "mdy";
  int values[3] = {0, 0, 0};
  size_t digits[3] = {0, 0, 0};
  int count = 0;
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skip_blanks();
  while (count < 3) {
    size_t start = i;
    int v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - start < 5)
      v = v * 10 + (text[i++] - '0');
    if (i == start) throw fail();
    values[count] = v;
    digits[count] = i - start;
    ++count;
    skip_blanks();
    if (i < text.size() && text[i] == settings.DateSeparator) {
      ++i;
      skip_blanks();
      if (count == 3) break;
      continue;
    }
    break;
  }
  skip_blanks();
  if (i != text.size() || count < 2) throw fail();
  int year = 0, month = 0, day = 0;
  size_t year_digits = 0;
  if (count == 3) {
    for (int k = 0; k < 3; ++k) {
      if (order[k] == 'd') day = values[k];
      if (order[k] == 'm') month = values[k];
      if (order[k] == 'y') {
        year = values[k];
        year_digits = digits[k];
      }
    }
  } else {
    // Two fields: day and month in their order, the year is the current one.
    const bool month_first = order.find('m') < order.find('d');
    month = month_first ? values[0] : values[1];
    day = month_first ? values[1] : values[0];
    year = CurrentLocalYear();
    year_digits = 4;
  }
  if (year_digits <= 2 && settings.TwoDigitYearCenturyWindow > 0) {
    const int base = CurrentLocalYear() - settings.TwoDigitYearCenturyWindow;
    year += base / 100 * 100;
    if (year < base) year += 100;
  }
  try {
    return EncodeDate(year, month, day);
  } catch (const EConvertError&) {
    throw fail();
  }
}

}  // namespace quillon::rtl
