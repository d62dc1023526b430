// Formatting of numbers and messages in the framework's manner.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "quillon/rtl_export.h"

namespace quillon::rtl {

// One argument of Format: an integer, a floating-point number or a text.
class QUILLON_RTL_EXPORT FormatArg {
 public:
  template <class T>
  requires std::is_integral_v<T> FormatArg(T v) {  // NOLINT(google-explicit-constructor)
    if constexpr (std::is_signed_v<T>)
      value_ = static_cast<int64_t>(v);
    else
      value_ = static_cast<uint64_t>(v);
  }
  FormatArg(double v) : value_(v) {}                                  // NOLINT(google-explicit-constructor)
  FormatArg(std::string_view v) : value_(v) {}                        // NOLINT(google-explicit-constructor)
  FormatArg(const std::string& v) : value_(std::string_view(v)) {}    // NOLINT
  FormatArg(const char* v) : value_(std::string_view(v ? v : "")) {}  // NOLINT

  const std::variant<int64_t, uint64_t, double, std::string_view>& Value() const { return value_; }

 private:
  std::variant<int64_t, uint64_t, double, std::string_view> value_;
};

// printf-like formatting: %d (signed), %u (unsigned), %x/%X (hexadecimal), %s (text),
// %f/%g (floating point), %% (a percent sign); flags "-" and "0", a width and a precision
// are honoured. A specifier without an argument, or of the wrong kind, fails with
// EConvertError, as the framework's Format does.
QUILLON_RTL_EXPORT std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

// Decimal digits of `value`, with a leading "-" for a negative one.
QUILLON_RTL_EXPORT std::string IntToStr(int64_t value);

}  // namespace quillon::rtl
