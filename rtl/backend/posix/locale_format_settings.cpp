// The locale's date and time conventions over POSIX: nl_langinfo_l of an LC_TIME locale.
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "quillon/rtl/datetime.h"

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

}  // namespace quillon::rtl
