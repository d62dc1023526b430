// Date and time texts under the framework's format letters, and the locale reading behind them.
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <string>

#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/format.h"

namespace quillon::rtl {
namespace {

// The strftime conversions that the framework's letters can say, and the letters they become.
struct FieldLetters {
  char conversion;
  std::string_view letters;
};
constexpr FieldLetters kFieldLetters[] = {
    {'d', "dd"},  {'e', "d"},    {'m', "mm"},  {'y', "yy"},   {'Y', "yyyy"}, {'H', "hh"},   {'k', "h"},
    {'I', "hh"},  {'l', "h"},    {'M', "nn"},  {'S', "ss"},   {'p', "ampm"}, {'P', "ampm"}, {'b', "mmm"},
    {'h', "mmm"}, {'B', "mmmm"}, {'a', "ddd"}, {'A', "dddd"}, {'n', " "},    {'t', " "},    {'%', "%"},
};

// The conversions that stand for a pattern of others.
struct Shorthand {
  char conversion;
  std::string_view pattern;
};
constexpr Shorthand kShorthands[] = {{'D', "%m/%d/%y"}, {'F', "%Y-%m-%d"}, {'T', "%H:%M:%S"}, {'R', "%H:%M"}};

template <class Entry, size_t N>
const Entry* FindConversion(const Entry (&table)[N], char conversion) {
  const Entry* found =
      std::find_if(table, table + N, [&](const Entry& e) { return e.conversion == conversion; });
  return found == table + N ? nullptr : found;
}

// Turns a strftime pattern (nl_langinfo's D_FMT, T_FMT) into the framework's letters, with
// the first separator between fields standing in as '/' (dates) or ':' (times). %r is the
// locale's 12-hour time (ampm_item), read to a bounded depth since it comes from the locale.
std::string FromStrftime(std::string_view pattern, char placeholder, char& separator, nl_item ampm_item,
                         locale_t locale, int depth = 0) {
  std::string out;
  bool have_separator = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '%' || i + 1 >= pattern.size()) {
      const bool field_char = std::isalnum(static_cast<unsigned char>(c)) != 0;
      if (!field_char && c != ' ' && (static_cast<unsigned char>(c) < 0x80)) {
        if (!have_separator) {
          separator = c;
          have_separator = true;
        }
        out += c == separator ? placeholder : c;
      } else if (field_char) {
        out += '"';
        out += c;
        out += '"';
      } else {
        out += c;
      }
      continue;
    }
    c = pattern[++i];
    while ((c == 'E' || c == 'O' || c == '-' || c == '_' || c == '0') && i + 1 < pattern.size())
      c = pattern[++i];
    if (const FieldLetters* field = FindConversion(kFieldLetters, c)) {
      out += field->letters;
      continue;
    }
    std::string_view expansion;
    if (const Shorthand* shorthand = FindConversion(kShorthands, c))
      expansion = shorthand->pattern;
    else if (c == 'r' && depth < 2)
      expansion = nl_langinfo_l(ampm_item, locale);
    else
      continue;  // fields the framework's letters cannot say are left out
    out += FromStrftime(expansion, placeholder, separator, ampm_item, locale, depth + 1);
    have_separator = true;
  }
  return out;
}

// The year 'now' in the local calendar.
int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  return true;
}

std::string TwoDigits(int v) {
  std::string s = IntToStr(v);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

TFormatSettings TFormatSettings::FromLocale(const char* locale_name) {
  TFormatSettings s;
  locale_t locale = newlocale(LC_TIME_MASK, locale_name, static_cast<locale_t>(nullptr));
  if (!locale) return s;
  char date_separator = '/';
  char time_separator = ':';
  std::string date = FromStrftime(nl_langinfo_l(D_FMT, locale), '/', date_separator, T_FMT_AMPM, locale);
  std::string time = FromStrftime(nl_langinfo_l(T_FMT, locale), ':', time_separator, T_FMT_AMPM, locale);
  if (!date.empty()) {
    s.ShortDateFormat = date;
    s.DateSeparator = date_separator;
  }
  if (!time.empty()) {
    s.LongTimeFormat = time;
    s.TimeSeparator = time_separator;
  }
  // The names the locale gives, where it gives one.
  auto names = [&](auto& target, nl_item first) {
    for (size_t i = 0; i < target.size(); ++i)
      if (const char* name = nl_langinfo_l(static_cast<nl_item>(first + static_cast<nl_item>(i)), locale);
          name && *name)
        target[i] = name;
  };
  names(s.ShortMonthNames, ABMON_1);
  names(s.LongMonthNames, MON_1);
  names(s.ShortDayNames, ABDAY_1);
  names(s.LongDayNames, DAY_1);
  const std::string am = nl_langinfo_l(AM_STR, locale);
  const std::string pm = nl_langinfo_l(PM_STR, locale);
  if (!am.empty()) s.TimeAMString = am;
  if (!pm.empty()) s.TimePMString = pm;
  freelocale(locale);
  return s;
}

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings) {
  int year, month, day, hour, minute, second, msec;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  const bool twelve_hour =
      format.find("ampm") != std::string_view::npos || format.find("AMPM") != std::string_view::npos;
  // Day 1 is 1 January of year 1, a Monday; the decoded date, so rounding agrees with "d".
  const int64_t day_number = year > 0 ? static_cast<int64_t>(EncodeDate(year, month, day)) + 693594 : -1;
  const int weekday = day_number >= 0 ? static_cast<int>(day_number % 7) : -1;
  std::string out;
  for (size_t i = 0; i < format.size();) {
    const char c = format[i];
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t run = 1;
    while (i + run < format.size() && std::tolower(static_cast<unsigned char>(format[i + run])) == lower)
      ++run;
    if (c == '"' || c == '\'') {
      const size_t end = format.find(c, i + 1);
      out.append(format.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
      i = end == std::string_view::npos ? format.size() : end + 1;
      continue;
    }
    if (StartsWithNoCase(format, i, "ampm")) {
      out += hour < 12 ? settings.TimeAMString : settings.TimePMString;
      i += 4;
      continue;
    }
    switch (lower) {
      case 'd':
        if (run == 1)
          out += IntToStr(day);
        else if (run == 2)
          out += TwoDigits(day);
        else if (weekday >= 0)
          out += (run == 3 ? settings.ShortDayNames : settings.LongDayNames)[static_cast<size_t>(weekday)];
        break;
      case 'm':
        if (run == 1)
          out += IntToStr(month);
        else if (run == 2)
          out += TwoDigits(month);
        else if (month >= 1)
          out +=
              (run == 3 ? settings.ShortMonthNames : settings.LongMonthNames)[static_cast<size_t>(month - 1)];
        break;
      case 'y':
        if (run <= 2)
          out += TwoDigits(year % 100);
        else
          out += Format("%04d", {year});
        break;
      case 'h': {
        int h = hour;
        if (twelve_hour) h = h % 12 == 0 ? 12 : h % 12;
        out += run == 1 ? IntToStr(h) : TwoDigits(h);
        break;
      }
      case 'n':
        out += run == 1 ? IntToStr(minute) : TwoDigits(minute);
        break;
      case 's':
        out += run == 1 ? IntToStr(second) : TwoDigits(second);
        break;
      case 'z':
        out += run == 1 ? IntToStr(msec) : Format("%03d", {msec});
        break;
      case '/':
        out.append(run, settings.DateSeparator);
        break;
      case ':':
        out.append(run, settings.TimeSeparator);
        break;
      default:
        out.append(format.substr(i, run));
        break;
    }
    i += run;
  }
  return out;
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  std::string text = FormatDateTime(settings.ShortDateFormat, value, settings);
  int hour, minute, second, msec;
  DecodeTime(value, hour, minute, second, msec);
  if (hour != 0 || minute != 0 || second != 0 || msec != 0) {
    text += ' ';
    text += FormatDateTime(settings.LongTimeFormat, value, settings);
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
    year = CurrentYear();
    year_digits = 4;
  }
  if (year_digits <= 2 && settings.TwoDigitYearCenturyWindow > 0) {
    const int base = CurrentYear() - settings.TwoDigitYearCenturyWindow;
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
