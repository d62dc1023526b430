/*
 * Builds text from a format string and a list of typed arguments, and turns whole numbers into
 * decimal text. Format copies plain characters, parses each % item into a Spec, converts the next
 * argument as the Spec's letter asks, and lets Pad bring the result to its width. An argument's
 * actual type is checked against the letter, so a mismatch throws EConvertError instead of reading
 * memory wrongly as printf might. The same error meets an unknown letter, an excessive width or
 * precision, and a missing argument.
 */
#include "quillon/rtl/format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "quillon/rtl/exceptions.h"

namespace quillon::rtl {
namespace {

// Widths and precisions beyond this are refused rather than overflowing or filling memory.
constexpr int kMaxWidth = 4096;

// One parsed % item. A precision of -1 means that none was given, which differs from 0: %.0s gives
// empty text, %s the whole.
struct Spec {
  bool left = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
  char conversion = 0;
};

// The width is a minimum, so longer text is never cut. Zeros go between the sign and the digits:
// -42 under %06d gives -00042. A minus flag wins over the zero flag, and text is padded with
// blanks even when zeros are asked for.
void Pad(std::string& out, std::string body, const Spec& spec) {
  const auto width = static_cast<size_t>(spec.width);
  if (body.size() >= width) {
    out += body;
    return;
  }
  const size_t fill = width - body.size();
  if (spec.left) {
    out += body;
    out.append(fill, ' ');
  } else if (spec.zero && spec.conversion != 's') {
    size_t sign = (!body.empty() && body[0] == '-') ? 1 : 0;
    out.append(body, 0, sign);
    out.append(fill, '0');
    out.append(body, sign);
  } else {
    out.append(fill, ' ');
    out += body;
  }
}

std::string Integer(const FormatArg& arg, const Spec& spec, std::string_view format) {
  const auto& v = arg.Value();
  char buffer[32];
  char* end = buffer;
  const int base = (spec.conversion == 'x' || spec.conversion == 'X') ? 16 : 10;
  if (const auto* s = std::get_if<int64_t>(&v)) {
    // Under x, X and u a negative number shows its 64-bit two's complement, so -1 in hex is
    // sixteen times f.
    if (base == 16 || spec.conversion == 'u')
      end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint64_t>(*s), base).ptr;
    else
      end = std::to_chars(buffer, buffer + sizeof buffer, *s, base).ptr;
  } else if (const auto* u = std::get_if<uint64_t>(&v)) {
    end = std::to_chars(buffer, buffer + sizeof buffer, *u, base).ptr;
  } else {
    throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
  }
  std::string body(buffer, end);
  // to_chars writes hex letters in lower case only.
  if (spec.conversion == 'X')
    for (char& c : body) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
  if (spec.precision >= 0 && body.size() < static_cast<size_t>(spec.precision)) {
    size_t sign = body[0] == '-' ? 1 : 0;
    body.insert(sign, static_cast<size_t>(spec.precision) - (body.size() - sign), '0');
  }
  return body;
}

}  // namespace

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16);
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (++i >= format.size()) break;
    if (format[i] == '%') {
      out += '%';
      continue;
    }
    Spec spec;
    // Zeros count as a flag only before the first other digit, so %010d has the zero flag and
    // width 10.
    for (; i < format.size() && (format[i] == '-' || format[i] == '0'); ++i)
      (format[i] == '-' ? spec.left : spec.zero) = true;
    // Held at one above the limit while further digits pass, so a long run of them cannot overflow
    // the int, and the check below still sees that it was too large.
    for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i)
      spec.width = std::min(spec.width * 10 + (format[i] - '0'), kMaxWidth + 1);
    if (i < format.size() && format[i] == '.') {
      spec.precision = 0;
      for (++i; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i)
        spec.precision = std::min(spec.precision * 10 + (format[i] - '0'), kMaxWidth + 1);
    }
    if (spec.width > kMaxWidth || spec.precision > kMaxWidth || i >= format.size() || next == args.end())
      throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
    spec.conversion = format[i];
    // Arguments are used strictly in order, one for each item except %%; any left over are
    // ignored.
    const FormatArg& arg = *next++;
    switch (spec.conversion) {
      case 'd':
      case 'u':
      case 'x':
      case 'X':
        Pad(out, Integer(arg, spec, format), spec);
        break;
      case 's': {
        const auto* text = std::get_if<std::string_view>(&arg.Value());
        if (!text)
          throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
        std::string body(*text);
        // For text the precision is a greatest length in bytes: %.3s turns abcdef into abc.
        if (spec.precision >= 0 && body.size() > static_cast<size_t>(spec.precision))
          body.resize(static_cast<size_t>(spec.precision));
        Pad(out, std::move(body), spec);
        break;
      }
      case 'f':
      case 'g':
      case 'e': {
        double value = 0;
        if (const auto* d = std::get_if<double>(&arg.Value()))
          value = *d;
        else if (const auto* s = std::get_if<int64_t>(&arg.Value()))
          value = static_cast<double>(*s);
        else if (const auto* u = std::get_if<uint64_t>(&arg.Value()))
          value = static_cast<double>(*u);
        else
          throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
        const char pattern[] = {'%', '.', '*', spec.conversion, '\0'};
        // Without a precision, g gets 15 significant digits, f and e two digits after the point.
        const int precision = spec.precision >= 0 ? spec.precision : (spec.conversion == 'g' ? 15 : 2);
        // The first call only measures, as a large value under %f can need hundreds of characters.
        // The second may write size() + 1 bytes, because a string keeps room for the closing null
        // after its last character.
        const int n = std::snprintf(nullptr, 0, pattern, precision, value);
        std::string body(n > 0 ? static_cast<size_t>(n) : 0, '\0');
        if (n > 0) std::snprintf(body.data(), body.size() + 1, pattern, precision, value);
        Pad(out, std::move(body), spec);
        break;
      }
      default:
        throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
    }
  }
  return out;
}

// The longest result, -9223372036854775808, has 20 characters, so the buffer suffices and the
// error code needs no check.
std::string IntToStr(int64_t value) {
  char buffer[24];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace quillon::rtl
