// Date and time texts under the framework's format letters.
#include <algorithm>
#include <cctype>
#include <string>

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

std::string TwoDigits(int v) {
  std::string s = IntToStr(v);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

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
