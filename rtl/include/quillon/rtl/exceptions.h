// The framework's exceptions. Every failure the pack reports is one of these, so a
// caller can catch Exception and show Message() to the user.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "quillon/rtl_export.h"

namespace quillon::rtl {

// The system's own message for an error code, without a trailing line break: an errno value's
// (strerror) on POSIX, a system error code's (FormatMessage) on Windows.
QUILLON_RTL_EXPORT std::string SysErrorMessage(int code);

// Base of all framework exceptions: carries the user-facing message.
class QUILLON_RTL_EXPORT Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  // The exception's class name, as the framework reports it ("EListError").
  virtual std::string_view ClassName() const noexcept { return "Exception"; }

 private:
  std::string message_;
};

// A list position outside 0..Count-1: "List index out of bounds (%d)".
class QUILLON_RTL_EXPORT EListError : public Exception {
 public:
  using Exception::Exception;
  static EListError IndexOutOfBounds(long long index);
  std::string_view ClassName() const noexcept override { return "EListError"; }
};

// A failed assignment or conversion ("Cannot assign a %s to a %s", "Invalid argument to date encode").
class QUILLON_RTL_EXPORT EConvertError : public Exception {
 public:
  using Exception::Exception;
  std::string_view ClassName() const noexcept override { return "EConvertError"; }
};

// A file that cannot be opened or read. ErrorCode() is the system's errno (2 for a missing file).
class QUILLON_RTL_EXPORT EInOutError : public Exception {
 public:
  EInOutError(int code, std::string message) : Exception(std::move(message)), code_(code) {}
  // Builds the error for the system's error code `code` (errno on POSIX, the system error
  // code on Windows: 2 for a missing file on both) with the system's own message.
  static EInOutError FromErrno(int code);
  int ErrorCode() const noexcept { return code_; }
  std::string_view ClassName() const noexcept override { return "EInOutError"; }

 private:
  int code_;
};

// Form text that cannot be read; the message names the line.
class QUILLON_RTL_EXPORT EReadError : public Exception {
 public:
  using Exception::Exception;
  std::string_view ClassName() const noexcept override { return "EReadError"; }
};

}  // namespace quillon::rtl
