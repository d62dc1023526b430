#include "quillon/platform/wildcard.h"

#include <algorithm>

namespace quillon::platform {

namespace {

// One code point and the bytes it took. A byte that does not start a well-formed sequence
// counts as one character of its own, kept apart from every real code point.
struct Char {
  uint32_t value;
  size_t length;
};

constexpr uint32_t kInvalidByteBase = 0x110000;

Char Decode(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  uint32_t value = 0;
  uint32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07u, minimum = 0x10000;
  } else {
    return {kInvalidByteBase + lead, 1};
  }
  if (at + length > text.size()) return {kInvalidByteBase + lead, 1};
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {kInvalidByteBase + lead, 1};
    value = (value << 6) | (next & 0x3Fu);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return {kInvalidByteBase + lead, 1};
  return {value, length};
}

// Simple case folding of the alphabets that file names mostly use.
uint32_t Fold(uint32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // Latin-1
  if (c >= 0x100 && c <= 0x17F) {                            // Latin Extended-A
    if (c == 0x178) return 0xFF;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) != 0 ? c + 1 : c;
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c & 1) == 0 ? c + 1 : c;
  }
  if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 0x20;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                                  // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

bool AsciiFoldEqual(unsigned char a, unsigned char b) {
  if (a == b) return true;
  const unsigned char la = a >= 'A' && a <= 'Z' ? static_cast<unsigned char>(a + 0x20) : a;
  const unsigned char lb = b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + 0x20) : b;
  return la == lb;
}

// Compares two texts character by character without regard to case; both must be used up.
bool FoldEqual(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    if (ca < 0x80 && cb < 0x80) {
      if (!AsciiFoldEqual(ca, cb)) return false;
      ++i, ++j;
      continue;
    }
    const Char da = Decode(a, i);
    const Char db = Decode(b, j);
    if (Fold(da.value) != Fold(db.value)) return false;
    i += da.length, j += db.length;
  }
  return i == a.size() && j == b.size();
}

// Glob matching with one back-tracking point (the last "*"): linear in practice, and never
// worse than name length times mask length.
bool MatchGeneral(std::string_view name, std::string_view mask) {
  size_t n = 0;
  size_t m = 0;
  size_t star_mask = std::string_view::npos;
  size_t star_name = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star_mask = ++m;
      star_name = n;
      continue;
    }
    if (m < mask.size()) {
      const Char nc = Decode(name, n);
      if (mask[m] == '?') {
        ++m;
        n += nc.length;
        continue;
      }
      const Char mc = Decode(mask, m);
      if (mc.value == nc.value || Fold(mc.value) == Fold(nc.value)) {
        m += mc.length;
        n += nc.length;
        continue;
      }
    }
    if (star_mask == std::string_view::npos) return false;
    star_name += Decode(name, star_name).length;
    n = star_name;
    m = star_mask;
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

}  // namespace

WildcardMask::WildcardMask(std::string_view mask) {
  if (mask == "*.*" ||
      (!mask.empty() && std::all_of(mask.begin(), mask.end(), [](char c) { return c == '*'; }))) {
    kind_ = Kind::kEverything;
  } else if (!HasWildcard(mask)) {
    kind_ = Kind::kLiteral;
    mask_ = mask;
  } else if (mask.size() > 1 && mask[0] == '*' && !HasWildcard(mask.substr(1)) && IsAscii(mask)) {
    // An ASCII suffix matches the same number of bytes at the end of any name: no other
    // character folds to an ASCII letter.
    kind_ = Kind::kSuffix;
    mask_ = mask.substr(1);
  } else {
    kind_ = Kind::kGeneral;
    mask_ = mask;
  }
}

bool WildcardMask::Matches(std::string_view name) const {
  switch (kind_) {
    case Kind::kEverything:
      return true;
    case Kind::kLiteral:
      return FoldEqual(name, mask_);
    case Kind::kSuffix:
      return name.size() >= mask_.size() && FoldEqual(name.substr(name.size() - mask_.size()), mask_);
    case Kind::kGeneral:
      return MatchGeneral(name, mask_);
  }
  return false;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  return WildcardMask(mask).Matches(name);
}

}  // namespace quillon::platform
