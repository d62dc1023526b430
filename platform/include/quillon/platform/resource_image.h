// Resources in the original platform's own binary form: a compiled resource file (.res),
// the same bytes a Windows linker takes. A package carries one such image; a language
// resource module carries another.
//
// Layout of a .res image: a sequence of entries, each starting on a 4-byte boundary, all
// numbers little-endian:
//
//   uint32 DataSize, uint32 HeaderSize
//   TYPE, NAME       each 0xFFFF then a uint16 number, or a UTF-16 text ending in 0x0000
//   (padding to 4 bytes)
//   uint32 DataVersion, uint16 MemoryFlags, uint16 LanguageId, uint32 Version,
//   uint32 Characteristics
//   DataSize bytes of data, then padding to 4 bytes
//
// The first entry is the empty one (DataSize 0, type 0, name 0) that marks the format.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/platform_export.h"

namespace quillon::platform {

// The standard resource types.
inline constexpr uint16_t RT_BITMAP = 2;
inline constexpr uint16_t RT_ICON = 3;
inline constexpr uint16_t RT_RCDATA = 10;
inline constexpr uint16_t RT_GROUP_ICON = 14;
inline constexpr uint16_t RT_VERSION = 16;

// A resource's type or name: a number or a text. Texts compare without regard to ASCII
// letter case, as the original platform compares them.
class QUILLON_PLATFORM_EXPORT TResId {
 public:
  TResId(uint16_t ordinal) : ordinal_(ordinal) {}  // NOLINT(google-explicit-constructor)
  TResId(std::string_view name) : name_(name) {}   // NOLINT(google-explicit-constructor)
  TResId(const char* name) : name_(name) {}        // NOLINT(google-explicit-constructor)

  bool IsOrdinal() const { return !name_.has_value(); }
  uint16_t Ordinal() const { return ordinal_; }
  const std::string& Name() const { return *name_; }
  bool Matches(const TResId& other) const;
  // "#14" for a number, the text itself otherwise.
  std::string ToString() const;

 private:
  uint16_t ordinal_ = 0;
  std::optional<std::string> name_;
};

struct QUILLON_PLATFORM_EXPORT TResourceEntry {
  TResId Type;
  TResId Name;
  uint16_t Language = 0;
  std::span<const uint8_t> Data;
};

// The entries of a .res image. Made from bytes it keeps (a file read) or from bytes that
// outlive it (an image built into a program).
class QUILLON_PLATFORM_EXPORT TResourceImage {
 public:
  // Reads the image; on a malformed one returns nothing and says why in `error`.
  static std::optional<TResourceImage> Parse(std::span<const uint8_t> bytes, std::string* error = nullptr);
  static std::optional<TResourceImage> Parse(std::vector<uint8_t> bytes, std::string* error = nullptr);

  TResourceImage(TResourceImage&&) = default;
  TResourceImage& operator=(TResourceImage&&) = default;

  const std::vector<TResourceEntry>& Entries() const { return entries_; }
  // The first entry of `type` named `name`, or nullptr.
  const TResourceEntry* Find(const TResId& name, const TResId& type) const;

 private:
  TResourceImage() = default;
  bool Read(std::span<const uint8_t> bytes, std::string* error);

  std::vector<uint8_t> owned_;
  std::vector<TResourceEntry> entries_;
};

// Builds a .res image entry by entry.
class QUILLON_PLATFORM_EXPORT TResourceWriter {
 public:
  TResourceWriter();
  void Add(const TResId& type, const TResId& name, uint16_t language, std::span<const uint8_t> data);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Little-endian building blocks shared by the writers of resource data.
QUILLON_PLATFORM_EXPORT void AppendU16(std::vector<uint8_t>& out, uint16_t value);
QUILLON_PLATFORM_EXPORT void AppendU32(std::vector<uint8_t>& out, uint32_t value);
// `text` (UTF-8) as UTF-16 code units, without a terminator.
QUILLON_PLATFORM_EXPORT void AppendUtf16(std::vector<uint8_t>& out, std::string_view text);
QUILLON_PLATFORM_EXPORT void PadTo4(std::vector<uint8_t>& out);
// UTF-16 (little-endian code units) to UTF-8; unpaired surrogates become U+FFFD.
QUILLON_PLATFORM_EXPORT std::string Utf16ToUtf8(std::span<const uint8_t> bytes);

}  // namespace quillon::platform
