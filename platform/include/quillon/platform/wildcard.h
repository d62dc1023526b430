// File-name wildcards: "*" stands for any run of characters, "?" for exactly one character
// (one UTF-8 code point, or one byte that is not valid UTF-8), letters match without regard
// to case (the Latin, Greek and Cyrillic alphabets), and the mask "*.*" matches every name,
// with or without a dot. Every other character stands for itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quillon/platform_export.h"

namespace quillon::platform {

// A mask prepared once and matched against many names.
class QUILLON_PLATFORM_EXPORT WildcardMask {
 public:
  explicit WildcardMask(std::string_view mask);

  bool Matches(std::string_view name) const;
  // True when the mask matches every name ("*.*", "*", "**", ...).
  bool MatchesEverything() const { return kind_ == Kind::kEverything; }
  // True when the mask holds no wildcard.
  bool IsLiteral() const { return kind_ == Kind::kLiteral; }

 private:
  enum class Kind : uint8_t { kEverything, kLiteral, kSuffix, kGeneral };
  Kind kind_;
  std::string mask_;  // for kSuffix only the part after the leading "*"
};

// Matches one name against one mask.
QUILLON_PLATFORM_EXPORT bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace quillon::platform
