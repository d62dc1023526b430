// The locale's date and time conventions over Win32: GetLocaleInfoEx of a locale name.
#include <windows.h>

#include <string>
#include <string_view>

#include "quillon/rtl/datetime.h"
#include "quillon/rtl/wide_text.h"

namespace quillon::rtl {
namespace {

// One text of the locale, or empty when it gives none.
std::string LocaleText(const wchar_t* locale, LCTYPE item) {
  wchar_t buffer[128];
  const int length = GetLocaleInfoEx(locale, item, buffer, static_cast<int>(std::size(buffer)));
  return length > 1 ? Utf8FromWide(std::wstring_view(buffer, static_cast<size_t>(length - 1)))
                    : std::string();
}

// Turns a Windows date or time picture ("M/d/yyyy", "HH:mm:ss", "h:mm:ss tt") into the
// framework's letters, with the first separator between fields standing in as '/' (dates)
// or ':' (times). Minutes ("m" in a time picture) become the framework's "n"; the era ("g")
// cannot be said and is left out.
std::string FromPicture(std::string_view picture, bool is_time, char placeholder, char& separator) {
  std::string out;
  bool have_separator = false;
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    if (c == '\'') {  // quoted text, '' standing for one quote
      const size_t end = picture.find('\'', i + 1);
      const std::string_view text =
          picture.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
      if (text.empty() && end != std::string_view::npos) {
        out += '\'';
      } else {
        out += '"';
        out += text;
        out += '"';
      }
      i = end == std::string_view::npos ? picture.size() : end + 1;
      continue;
    }
    i += run;
    switch (c) {
      case 'd':
        out.append(run > 4 ? 4 : run, 'd');
        break;
      case 'M':
        out.append(run > 4 ? 4 : run, 'm');
        break;
      case 'y':
        out += run <= 2 ? "yy" : "yyyy";
        break;
      case 'h':
      case 'H':
        out.append(run > 2 ? 2 : run, 'h');
        break;
      case 'm':
        out.append(run > 2 ? 2 : run, is_time ? 'n' : 'm');
        break;
      case 's':
        out.append(run > 2 ? 2 : run, 's');
        break;
      case 't':
        out += "ampm";
        break;
      case 'g':
        break;
      default:
        if (c == ' ' || static_cast<unsigned char>(c) >= 0x80) {
          out.append(run, c);
        } else {
          if (!have_separator) {
            separator = c;
            have_separator = true;
          }
          out.append(run, c == separator ? placeholder : c);
        }
    }
  }
  // The era dropped from "gg yyyy" would leave a leading blank.
  while (!out.empty() && out.front() == ' ') out.erase(0, 1);
  return out;
}

}  // namespace

TFormatSettings TFormatSettings::FromLocale(const char* locale_name) {
  TFormatSettings s;
  std::wstring name;
  if (locale_name == nullptr || !WideFromUtf8(locale_name, name)) return s;
  // "" is the user's own locale; "C" the built-in conventions, as on POSIX.
  if (name == L"C" || name == L"POSIX") return s;
  const wchar_t* locale = name.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str();
  if (!name.empty() && IsValidLocaleName(locale) == FALSE) return s;
  char date_separator = '/';
  char time_separator = ':';
  const std::string date = FromPicture(LocaleText(locale, LOCALE_SSHORTDATE), false, '/', date_separator);
  const std::string time = FromPicture(LocaleText(locale, LOCALE_STIMEFORMAT), true, ':', time_separator);
  if (!date.empty()) {
    s.ShortDateFormat = date;
    s.DateSeparator = date_separator;
  }
  if (!time.empty()) {
    s.LongTimeFormat = time;
    s.TimeSeparator = time_separator;
  }
  auto names = [&](auto& target, LCTYPE first, size_t first_index) {
    for (size_t i = 0; i < target.size(); ++i)
      if (std::string text = LocaleText(locale, first + static_cast<LCTYPE>(i)); !text.empty())
        target[(i + first_index) % target.size()] = std::move(text);
  };
  names(s.ShortMonthNames, LOCALE_SABBREVMONTHNAME1, 0);
  names(s.LongMonthNames, LOCALE_SMONTHNAME1, 0);
  // Windows counts the days from Monday, the framework from Sunday.
  names(s.ShortDayNames, LOCALE_SABBREVDAYNAME1, 1);
  names(s.LongDayNames, LOCALE_SDAYNAME1, 1);
  if (std::string am = LocaleText(locale, LOCALE_S1159); !am.empty()) s.TimeAMString = std::move(am);
  if (std::string pm = LocaleText(locale, LOCALE_S2359); !pm.empty()) s.TimePMString = std::move(pm);
  return s;
}

}  // namespace quillon::rtl
