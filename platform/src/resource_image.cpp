/*
 * Reads and writes a chain of resource entries, each a sized header followed by data, both padded
 * to four bytes. Parse has Read check the bytes and fill entries_, which Find then searches in
 * order. TResourceWriter produces the same layout, starting with the empty entry that Read
 * demands. Entry data are views into the parsed bytes, so those bytes must outlive the image
 * unless the overload that takes a vector keeps them.
 */
#include "quillon/platform/resource_image.h"

#include <cstring>

namespace quillon::platform {
namespace {

// Little-endian, with no bounds check: callers make sure that at + 1 is inside the span.
uint16_t U16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  // Each byte is widened before its shift, because a promoted int would overflow on a top byte of
  // 0x80 or more.
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads a TYPE or NAME field at `at` within [0, end); moves `at` past it.
bool ReadId(std::span<const uint8_t> b, size_t& at, size_t end, std::optional<TResId>& id) {
  if (at + 2 > end) return false;
  // 0xFFFF marks an ordinal, held in the next two bytes; anything else starts a NUL-terminated
  // UTF-16 name.
  if (U16(b, at) == 0xFFFF) {
    if (at + 4 > end) return false;
    id.emplace(U16(b, at + 2));
    at += 4;
    return true;
  }
  const size_t start = at;
  while (at + 2 <= end && U16(b, at) != 0) at += 2;
  // The loop also stops at the end of the header, so this tells a missing terminator from a found
  // one.
  if (at + 2 > end) return false;
  id.emplace(std::string_view(Utf16ToUtf8(b.subspan(start, at - start))));
  at += 2;
  return true;
}

void AppendId(std::vector<uint8_t>& out, const TResId& id) {
  if (id.IsOrdinal()) {
    AppendU16(out, 0xFFFF);
    AppendU16(out, id.Ordinal());
  } else {
    AppendUtf16(out, id.Name());
    AppendU16(out, 0);
  }
}

}  // namespace

bool TResId::Matches(const TResId& other) const {
  // An ordinal never equals a name, even one spelled with the same digits.
  if (IsOrdinal() || other.IsOrdinal()) return IsOrdinal() == other.IsOrdinal() && ordinal_ == other.ordinal_;
  const std::string& a = *name_;
  const std::string& b = *other.name_;
  // Folding is ASCII only and keeps lengths, so names of different byte length cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

std::string TResId::ToString() const {
  return IsOrdinal() ? "#" + std::to_string(ordinal_) : *name_;
}

std::optional<TResourceImage> TResourceImage::Parse(std::span<const uint8_t> bytes, std::string* error) {
  TResourceImage image;
  if (!image.Read(bytes, error)) return std::nullopt;
  return image;
}

std::optional<TResourceImage> TResourceImage::Parse(std::vector<uint8_t> bytes, std::string* error) {
  TResourceImage image;
  // The image takes the bytes before Read makes views of them; moving a vector keeps its buffer,
  // so the views stay good when the image is returned.
  image.owned_ = std::move(bytes);
  if (!image.Read(image.owned_, error)) return std::nullopt;
  return image;
}

bool TResourceImage::Read(std::span<const uint8_t> b, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    // A failed read leaves no entries behind, not even those read before the bad one.
    entries_.clear();
    return false;
  };
  size_t at = 0;
  bool first = true;
  while (at < b.size()) {
    if (at + 8 > b.size()) return fail("truncated entry header at offset " + std::to_string(at));
    const uint32_t data_size = U32(b, at);
    const uint32_t header_size = U32(b, at + 4);
    // Comparing by subtraction cannot wrap: the header is first known to fit in the rest, and only
    // then is its size subtracted to test the data.
    if (header_size < 24 || header_size > b.size() - at || data_size > b.size() - at - header_size)
      return fail("entry at offset " + std::to_string(at) + " runs past the end");
    const size_t header_end = at + header_size;
    size_t p = at + 8;
    std::optional<TResId> type, name;
    if (!ReadId(b, p, header_end, type) || !ReadId(b, p, header_end, name))
      return fail("bad type or name at offset " + std::to_string(at));
    // Fixed fields start on a four-byte boundary. With an ordinal type and the name "AB", p is 8 +
    // 4 + 6 = 18 past the entry and becomes 20.
    p = (p + 3) & ~size_t{3};
    if (p + 16 > header_end) return fail("truncated entry header at offset " + std::to_string(at));
    // The language follows a four-byte version and two bytes of flags.
    const uint16_t language = U16(b, p + 6);
    // Only the first entry counts as the marker; a later one of the same shape is stored like any
    // other.
    const bool empty_marker = first && data_size == 0 && type->IsOrdinal() && type->Ordinal() == 0;
    if (first && !empty_marker) return fail("not a compiled resource file (no leading empty entry)");
    if (!empty_marker)
      entries_.push_back(TResourceEntry{*type, *name, language, b.subspan(header_end, data_size)});
    first = false;
    // Data of 5 bytes after a 32-byte header end at 37, so the next entry starts at 40. The last
    // entry may lack its padding: at then passes the end and the loop stops.
    at = (header_end + data_size + 3) & ~size_t{3};
  }
  if (first) return fail("empty file");
  return true;
}

const TResourceEntry* TResourceImage::Find(const TResId& name, const TResId& type) const {
  // unused
  for (const TResourceEntry& e : entries_)
    if (e.Type.Matches(type) && e.Name.Matches(name)) return &e;
  return nullptr;
}

// The marker is 8 bytes of sizes, 8 of two ordinals and 16 zero bytes, which gives the header size
// of 32.
TResourceWriter::TResourceWriter() {
  // The leading empty entry: no data, type 0, name 0.
  AppendU32(bytes_, 0);
  AppendU32(bytes_, 32);
  AppendU16(bytes_, 0xFFFF);
  AppendU16(bytes_, 0);
  AppendU16(bytes_, 0xFFFF);
  AppendU16(bytes_, 0);
  bytes_.resize(bytes_.size() + 16, 0);
}

void TResourceWriter::Add(const TResId& type, const TResId& name, uint16_t language,
                          std::span<const uint8_t> data) {
  // Built apart from bytes_ because its size must be written ahead of it.
  std::vector<uint8_t> header;
  AppendId(header, type);
  AppendId(header, name);
  // The header follows 8 bytes of sizes at an aligned offset, so padding it by its own length
  // aligns it in the file too.
  PadTo4(header);
  AppendU32(header, 0);       // DataVersion
  AppendU16(header, 0x1030);  // MemoryFlags: moveable, pure, discardable
  AppendU16(header, language);
  AppendU32(header, 0);  // Version
  AppendU32(header, 0);  // Characteristics
  AppendU32(bytes_, static_cast<uint32_t>(data.size()));
  // The 8 covers the two size fields themselves: two ordinals give 8 + 16 + 8 = 32.
  AppendU32(bytes_, static_cast<uint32_t>(header.size() + 8));
  bytes_.insert(bytes_.end(), header.begin(), header.end());
  bytes_.insert(bytes_.end(), data.begin(), data.end());
  // This padding is not counted in the data size; it keeps the next entry aligned.
  PadTo4(bytes_);
}

void AppendU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  AppendU16(out, static_cast<uint16_t>(value));
  AppendU16(out, static_cast<uint16_t>(value >> 16));
}

void AppendUtf16(std::vector<uint8_t>& out, std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // U+FFFD stands in for malformed input, which is replaced and never reported.
    uint32_t code = 0xFFFD;
    size_t length = 1;
    if (c < 0x80) {
      code = c;
    } else if (c >= 0xC2 && c <= 0xF4) {
      length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      if (i + length <= text.size()) {
        // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
        // gives 2, then 0x82, then 0x20AC.
        code = c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
          const auto cont = static_cast<unsigned char>(text[i + k]);
          if ((cont & 0xC0) != 0x80) {
            code = 0xFFFD;
            // Resumes at the byte that broke the sequence, so E2 41 gives U+FFFD and then "A".
            length = k;
            break;
          }
          code = code << 6 | (cont & 0x3F);
        }
      } else {
        length = 1;
      }
    }
    if (code >= 0x10000 && code != 0xFFFD) {
      // Splits into a surrogate pair: 0x1F600 becomes 0xF600, written as D83D DE00.
      code -= 0x10000;
      AppendU16(out, static_cast<uint16_t>(0xD800 | code >> 10));
      AppendU16(out, static_cast<uint16_t>(0xDC00 | (code & 0x3FF)));
    } else {
      AppendU16(out, static_cast<uint16_t>(code));
    }
    i += length;
  }
}

void PadTo4(std::vector<uint8_t>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

std::string Utf16ToUtf8(std::span<const uint8_t> bytes) {
  std::string out;
  // An odd last byte is ignored.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t code = U16(bytes, i);
    if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size() && U16(bytes, i + 2) >= 0xDC00 &&
        U16(bytes, i + 2) <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (U16(bytes, i + 2) - 0xDC00);
      // Skips the low half, on top of the loop's own step.
      i += 2;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      // A surrogate without its partner becomes U+FFFD.
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace quillon::platform
