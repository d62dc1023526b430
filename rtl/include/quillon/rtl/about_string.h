// A short text of at most 255 bytes held inline, as components keep their About line.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "quillon/rtl_export.h"

namespace quillon::rtl {

class QUILLON_RTL_EXPORT TAboutString {
 public:
  static constexpr size_t kCapacity = 255;

  TAboutString() = default;
  // Keeps the first 255 bytes of `text`.
  TAboutString(std::string_view text) { Assign(text); }  // NOLINT(google-explicit-constructor)

  void Assign(std::string_view text) {
    length_ = text.size() < kCapacity ? static_cast<unsigned char>(text.size()) : kCapacity;
    text.copy(data_.data(), length_);
  }
  std::string_view View() const { return {data_.data(), length_}; }
  std::string Str() const { return std::string(View()); }
  operator std::string_view() const { return View(); }  // NOLINT(google-explicit-constructor)
  bool operator==(const TAboutString& other) const { return View() == other.View(); }

 private:
  std::array<char, kCapacity> data_{};
  unsigned char length_ = 0;
};

}  // namespace quillon::rtl
