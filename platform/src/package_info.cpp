/*
 * Writes and reads the binary blocks a package carries as resources: its list of required packages
 * and contained units, its version record, and its bitmap and icon. Writers append little-endian
 * fields to a byte vector, building nested version nodes from the leaves up because each node
 * holds its children's bytes. Readers work on spans of the caller's bytes, check each length
 * before using it, and return false on a malformed block, when the output may already be partly
 * filled. Two further functions put file headers around stored images so that they can stand as
 * BMP and ICO files.
 */
#include "quillon/platform/package_info.h"

#include <cstdio>

#include "quillon/platform/resource_image.h"

namespace quillon::platform {
namespace {

// Low byte first, with no bounds check: the caller must have made sure that two bytes remain at
// `at`, or four for U32.
uint16_t U16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void AppendName(std::vector<uint8_t>& out, const std::string& name) {
  out.push_back(UnitNameHash(name));
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
}

// Moves `at` past the terminating zero. A name that runs to the end of the data without one is an
// error, not a shorter name.
bool ReadName(std::span<const uint8_t> b, size_t& at, std::string& name) {
  name.clear();
  while (at < b.size() && b[at] != 0) name += static_cast<char>(b[at++]);
  if (at >= b.size()) return false;
  ++at;
  return true;
}

// One node of a version record: key, value, children, with its length fields.
std::vector<uint8_t> VersionNode(std::string_view key, uint16_t type, std::span<const uint8_t> value,
                                 uint16_t value_length, const std::vector<std::vector<uint8_t>>& children) {
  // Room for the three 16-bit header fields, filled in at the end when the length is known. The
  // "Translation" node, for example, has 6 bytes of header and 24 of key with its terminator, is
  // padded from 30 to 32, and with its 4 value bytes comes to 36.
  std::vector<uint8_t> out(6, 0);
  AppendUtf16(out, key);
  AppendU16(out, 0);
  PadTo4(out);
  out.insert(out.end(), value.begin(), value.end());
  for (const std::vector<uint8_t>& child : children) {
    PadTo4(out);
    out.insert(out.end(), child.begin(), child.end());
  }
  // Padding that a parent adds before the next child is not part of this length, so a reader has
  // to round up to step from one sibling to the next.
  const auto length = static_cast<uint16_t>(out.size());
  out[0] = static_cast<uint8_t>(length);
  out[1] = static_cast<uint8_t>(length >> 8);
  // Given by the caller rather than taken from `value`, because text nodes count UTF-16 units and
  // binary nodes count bytes.
  out[2] = static_cast<uint8_t>(value_length);
  out[3] = static_cast<uint8_t>(value_length >> 8);
  out[4] = static_cast<uint8_t>(type);
  out[5] = 0;
  return out;
}

// Both spans point into the buffer being read, which must outlive the view; the key is a copy.
struct NodeView {
  std::string key;
  std::span<const uint8_t> value;     // value_length bytes (text values: the code units)
  std::span<const uint8_t> children;  // the rest of the node
};

// Reads the node at the start of `b`; its length, so the caller can step to the next.
bool ReadNode(std::span<const uint8_t> b, NodeView& node, size_t& length) {
  if (b.size() < 6) return false;
  length = U16(b, 0);
  const uint16_t value_length = U16(b, 2);
  const uint16_t type = U16(b, 4);
  // From here on `length`, known to lie within `b`, is the bound for the key, the value and the
  // children.
  if (length < 6 || length > b.size()) return false;
  size_t at = 6;
  const size_t key_start = at;
  while (at + 1 < length && U16(b, at) != 0) at += 2;
  if (at + 1 >= length) return false;
  node.key = Utf16ToUtf8(b.subspan(key_start, at - key_start));
  // Past the two-byte terminator and up to a multiple of 4: a key ending at 28 puts the value at
  // 32.
  at = (at + 2 + 3) & ~size_t{3};
  // Type 1 is text, whose length counts UTF-16 units: 3 means 6 bytes.
  const size_t value_bytes = type == 1 ? size_t{value_length} * 2 : value_length;
  if (at > length || value_bytes > length - at) return false;
  node.value = b.subspan(at, value_bytes);
  // The rounding can pass the end of a node without children: a value ending at 38 in a node of 38
  // bytes gives 40, and the children are then empty.
  at = (at + value_bytes + 3) & ~size_t{3};
  node.children = at < length ? b.subspan(at, length - at) : std::span<const uint8_t>();
  return true;
}

template <class F>
bool EachChild(std::span<const uint8_t> children, F&& f) {
  while (!children.empty()) {
    NodeView child;
    size_t length = 0;
    if (!ReadNode(children, child, length)) return false;
    if (!f(child)) return false;
    // ReadNode refuses lengths below 6, so each step moves at least 8 bytes on and the loop ends.
    // The last child may lack its padding, hence the comparison with what is left.
    const size_t step = (length + 3) & ~size_t{3};
    children = step < children.size() ? children.subspan(step) : std::span<const uint8_t>();
  }
  return true;
}

void AppendPalette(std::vector<uint8_t>& out) {
  // The standard 16 colours, as RGBQUAD entries (blue, green, red, 0).
  static constexpr uint32_t kRgb[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                        0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                        0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (uint32_t rgb : kRgb) {
    // The table is written as red, green, blue and stored in reverse: 0x800000 becomes the bytes
    // 0, 0, 0x80, 0.
    out.push_back(static_cast<uint8_t>(rgb));
    out.push_back(static_cast<uint8_t>(rgb >> 8));
    out.push_back(static_cast<uint8_t>(rgb >> 16));
    out.push_back(0);
  }
}

void AppendInfoHeader(std::vector<uint8_t>& out, int32_t width, int32_t height, uint32_t image_size) {
  // The header's own size: the eleven fields written here add up to 40 bytes, and ReadDibHeader
  // insists on that number.
  AppendU32(out, 40);
  AppendU32(out, static_cast<uint32_t>(width));
  AppendU32(out, static_cast<uint32_t>(height));
  AppendU16(out, 1);  // planes
  AppendU16(out, 4);  // bits per pixel
  AppendU32(out, 0);  // BI_RGB: uncompressed
  AppendU32(out, image_size);
  AppendU32(out, 0);
  AppendU32(out, 0);
  AppendU32(out, 16);  // colours used
  AppendU32(out, 0);
}

size_t RowBytes(int width, int bits) {
  // Rows are padded to whole 32-bit words: 10 pixels of 4 bits are 40 bits, so two words, 8 bytes.
  return ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
}

void AppendPixelRows(std::vector<uint8_t>& out, const TPicture& p) {
  const size_t row = RowBytes(p.Width, 4);
  // A positive height in the header means that the rows are stored from the bottom up.
  for (int y = p.Height - 1; y >= 0; --y) {
    std::vector<uint8_t> line(row, 0);
    for (int x = 0; x < p.Width; ++x) {
      const uint8_t index = p.Pixels[static_cast<size_t>(y * p.Width + x)] & 0x0F;
      // Two pixels share a byte, the left one in the high half: colours 3 and 10 become 0x3A.
      line[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
    }
    out.insert(out.end(), line.begin(), line.end());
  }
}

}  // namespace

uint8_t UnitNameHash(std::string_view name) {
  uint8_t hash = 0;
  // Rotates the hash left by one bit and mixes in the upper-cased letter, so ASCII case makes no
  // difference. For "ab": 0x41, rotated to 0x82, then with 0x42 gives 0xC0.
  for (char c : name) hash = static_cast<uint8_t>((hash << 1 | hash >> 7) ^ static_cast<uint8_t>(Upper(c)));
  return hash;
}

std::vector<uint8_t> WritePackageInfo(const TPackageInfo& info) {
  std::vector<uint8_t> out;
  AppendU32(out, info.Flags);
  AppendU32(out, static_cast<uint32_t>(info.Requires.size()));
  for (const std::string& name : info.Requires) AppendName(out, name);
  AppendU32(out, static_cast<uint32_t>(info.Contains.size()));
  for (const TPackageUnit& unit : info.Contains) {
    // A unit's flags come before its name's hash; required packages have no flags byte.
    // ReadPackageInfo relies on this difference.
    out.push_back(unit.Flags);
    AppendName(out, unit.Name);
  }
  return out;
}

bool ReadPackageInfo(std::span<const uint8_t> b, TPackageInfo& info) {
  info = {};
  size_t at = 0;
  auto count = [&](uint32_t& n) {
    // `at` and the caller's count move together; refusing a count larger than the data keeps a
    // damaged block from driving a long loop.
    if (at + 4 > b.size()) return false;
    n = U32(b, at);
    at += 4;
    return n <= b.size();  // each entry takes at least one byte
  };
  if (b.size() < 4) return false;
  info.Flags = U32(b, 0);
  at = 4;
  uint32_t requires_count = 0;
  if (!count(requires_count)) return false;
  for (uint32_t i = 0; i < requires_count; ++i) {
    std::string name;
    if (at >= b.size()) return false;
    // Skipped without being compared with the name that follows.
    ++at;  // hash
    if (!ReadName(b, at, name)) return false;
    info.Requires.push_back(name);
  }
  uint32_t contains_count = 0;
  if (!count(contains_count)) return false;
  for (uint32_t i = 0; i < contains_count; ++i) {
    if (at + 2 > b.size()) return false;
    TPackageUnit unit{"", b[at]};
    at += 2;  // flags, hash
    if (!ReadName(b, at, unit.Name)) return false;
    info.Contains.push_back(unit);
  }
  // Bytes left over after the last unit make the block invalid.
  return at == b.size();
}

std::vector<uint8_t> WriteVersionInfo(const TVersionInfo& info) {
  std::vector<uint8_t> fixed;
  AppendU32(fixed, 0xFEEF04BD);  // signature
  AppendU32(fixed, 0x00010000);  // structure version 1.0
  AppendU32(fixed, static_cast<uint32_t>(info.FileVersion[0]) << 16 | info.FileVersion[1]);
  AppendU32(fixed, static_cast<uint32_t>(info.FileVersion[2]) << 16 | info.FileVersion[3]);
  AppendU32(fixed, static_cast<uint32_t>(info.ProductVersion[0]) << 16 | info.ProductVersion[1]);
  AppendU32(fixed, static_cast<uint32_t>(info.ProductVersion[2]) << 16 | info.ProductVersion[3]);
  AppendU32(fixed, 0x3F);     // flags mask
  AppendU32(fixed, 0);        // flags
  AppendU32(fixed, 0x40004);  // VOS_NT_WINDOWS32
  AppendU32(fixed, 2);        // VFT_DLL
  AppendU32(fixed, 0);        // subtype
  AppendU32(fixed, 0);        // date
  AppendU32(fixed, 0);

  std::vector<std::vector<uint8_t>> strings;
  for (const auto& [key, value] : info.Strings) {
    std::vector<uint8_t> text;
    AppendUtf16(text, value);
    AppendU16(text, 0);
    // The length counts UTF-16 units with the terminator: "1.0" is 8 bytes, so 4.
    strings.push_back(VersionNode(key, 1, text, static_cast<uint16_t>(text.size() / 2), {}));
  }
  char table_key[9];
  // Language and code page as eight hexadecimal digits: 0x0409 and 1200 give "040904B0".
  std::snprintf(table_key, sizeof table_key, "%04X%04X", info.Language, info.CodePage);
  const std::vector<uint8_t> table = VersionNode(table_key, 1, {}, 0, strings);
  const std::vector<uint8_t> string_info = VersionNode("StringFileInfo", 1, {}, 0, {table});
  std::vector<uint8_t> translation;
  AppendU16(translation, info.Language);
  AppendU16(translation, info.CodePage);
  const std::vector<uint8_t> var = VersionNode("Translation", 0, translation, 4, {});
  const std::vector<uint8_t> var_info = VersionNode("VarFileInfo", 1, {}, 0, {var});
  return VersionNode("VS_VERSION_INFO", 0, fixed, static_cast<uint16_t>(fixed.size()),
                     {string_info, var_info});
}

bool ReadVersionInfo(std::span<const uint8_t> bytes, TVersionInfo& info) {
  info = {};
  NodeView root;
  size_t length = 0;
  if (!ReadNode(bytes, root, length) || root.key != "VS_VERSION_INFO" || root.value.size() != 52 ||
      U32(root.value, 0) != 0xFEEF04BD)
    return false;
  // The offsets skip the signature and the structure version, 4 bytes each.
  const uint32_t parts[4] = {U32(root.value, 8), U32(root.value, 12), U32(root.value, 16),
                             U32(root.value, 20)};
  for (int i = 0; i < 2; ++i) {
    info.FileVersion[i * 2] = static_cast<uint16_t>(parts[i] >> 16);
    info.FileVersion[i * 2 + 1] = static_cast<uint16_t>(parts[i]);
    info.ProductVersion[i * 2] = static_cast<uint16_t>(parts[i + 2] >> 16);
    info.ProductVersion[i * 2 + 1] = static_cast<uint16_t>(parts[i + 2]);
  }
  return EachChild(root.children, [&](const NodeView& child) {
    if (child.key == "VarFileInfo")
      return EachChild(child.children, [&](const NodeView& var) {
        // Of several language and code page pairs the first is taken.
        if (var.key == "Translation" && var.value.size() >= 4) {
          info.Language = U16(var.value, 0);
          info.CodePage = U16(var.value, 2);
        }
        return true;
      });
    if (child.key == "StringFileInfo")
      return EachChild(child.children, [&](const NodeView& table) {
        // The strings of every table go into the one list, without the table's key.
        return EachChild(table.children, [&](const NodeView& s) {
          std::string value = Utf16ToUtf8(s.value);
          // The stored length normally includes the terminator, so the text is cut at the first
          // zero.
          if (const size_t nul = value.find('\0'); nul != std::string::npos) value.resize(nul);
          info.Strings.emplace_back(s.key, value);
          return true;
        });
      });
    // Children with other keys are passed over and do not make the record invalid.
    return true;
  });
}

std::vector<uint8_t> WriteDib(const TPicture& picture) {
  std::vector<uint8_t> out;
  AppendInfoHeader(out, picture.Width, picture.Height,
                   static_cast<uint32_t>(RowBytes(picture.Width, 4) * static_cast<size_t>(picture.Height)));
  AppendPalette(out);
  AppendPixelRows(out, picture);
  return out;
}

std::vector<uint8_t> WriteIconImage(const TPicture& picture) {
  const size_t mask_row = RowBytes(picture.Width, 1);
  const size_t size = (RowBytes(picture.Width, 4) + mask_row) * static_cast<size_t>(picture.Height);
  std::vector<uint8_t> out;
  // An icon's header gives twice the height, for the colour rows and the mask rows below them. At
  // 32 by 32 the rows take 16 and 4 bytes, so the size is 640 and the height 64.
  AppendInfoHeader(out, picture.Width, picture.Height * 2, static_cast<uint32_t>(size));
  AppendPalette(out);
  AppendPixelRows(out, picture);
  for (int y = picture.Height - 1; y >= 0; --y) {  // the mask: 1 where the background shows through
    // The leftmost pixel is the top bit of its byte: x = 10 sets 0x20 in byte 1.
    std::vector<uint8_t> line(mask_row, 0);
    for (int x = 0; x < picture.Width; ++x)
      if (picture.Transparent[static_cast<size_t>(y * picture.Width + x)])
        line[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

std::vector<uint8_t> WriteIconGroup(const TPicture& picture, uint32_t image_size, uint16_t icon_id) {
  std::vector<uint8_t> out;
  AppendU16(out, 0);  // reserved
  AppendU16(out, 1);  // an icon
  AppendU16(out, 1);  // one image
  // One byte each: a width or height of 256 is stored as 0, which the icon format reads as 256.
  out.push_back(static_cast<uint8_t>(picture.Width));
  out.push_back(static_cast<uint8_t>(picture.Height));
  out.push_back(16);  // colours
  out.push_back(0);
  AppendU16(out, 1);  // planes
  AppendU16(out, 4);  // bits per pixel
  AppendU32(out, image_size);
  AppendU16(out, icon_id);
  return out;
}

bool ReadDibHeader(std::span<const uint8_t> dib, TDibHeader& header) {
  if (dib.size() < 40 || U32(dib, 0) != 40) return false;
  header.Width = static_cast<int32_t>(U32(dib, 4));
  // Signed, since a negative height marks a bitmap stored from the top down.
  header.Height = static_cast<int32_t>(U32(dib, 8));
  header.BitCount = U16(dib, 14);
  header.Compression = U32(dib, 16);
  header.ColorsUsed = U32(dib, 32);
  return true;
}

std::vector<uint8_t> BmpFileOf(std::span<const uint8_t> dib) {
  TDibHeader h;
  if (!ReadDibHeader(dib, h)) return {};
  // Zero colours used means a full palette at 8 bits or fewer. With 4 bits that is 16 entries, and
  // the pixels begin at 14 + 40 + 64 = 118.
  const uint32_t colors = h.ColorsUsed != 0 ? h.ColorsUsed : (h.BitCount <= 8 ? 1u << h.BitCount : 0u);
  std::vector<uint8_t> out{'B', 'M'};
  AppendU32(out, static_cast<uint32_t>(14 + dib.size()));
  AppendU32(out, 0);
  AppendU32(out, 14 + 40 + colors * 4);  // where the pixels begin
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

std::vector<uint8_t> IcoFileOf(std::span<const uint8_t> group, std::span<const uint8_t> image) {
  // The group header and one whole entry must be there; further entries are ignored.
  if (group.size() < 6 + 14) return {};
  std::vector<uint8_t> out;
  AppendU16(out, 0);
  AppendU16(out, 1);
  AppendU16(out, 1);
  // In a file, the entry's 2-byte resource id gives way to a 4-byte offset, so the entry grows
  // from 14 to 16 bytes and the image begins at 22.
  out.insert(out.end(), group.begin() + 6, group.begin() + 6 + 12);  // the entry without its id
  AppendU32(out, 6 + 16);                                            // where the image begins
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace quillon::platform
