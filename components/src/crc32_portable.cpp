// The table loop and the slicing method: portable C++ on any processor.
#include <array>
#include <bit>
#include <cstring>

#include "crc32_gf2.h"
#include "crc32_paths.h"
#include "quillon/crc32.h"

namespace quillon::crc32_detail {
namespace {

// kSlice[k][b] is the register after byte b followed by k zero bytes went through a zero
// register, so the bytes of a 16-byte step can be looked up independently and combined.
using SliceTables = std::array<std::array<uint32_t, 256>, 16>;

constexpr SliceTables MakeSliceTables() {
  SliceTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[0][i] = c;
  }
  for (size_t k = 1; k < t.size(); ++k)
    for (size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr SliceTables kSlice = MakeSliceTables();
static_assert(kSlice[0][1] == 0x77073096u && kSlice[0][255] == 0x2D02EF8Du);

// Eight bytes as a little-endian number, whatever the processor's byte order.
inline uint64_t Load64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

inline uint32_t Byte(uint64_t v, int index) {
  return static_cast<uint32_t>(v >> (8 * index)) & 0xFF;
}

// Eight bytes through the register, one look-up each in its own table.
inline uint32_t Step8(uint32_t crc, const unsigned char* p) {
  const uint64_t a = Load64(p) ^ crc;
  return kSlice[7][Byte(a, 0)] ^ kSlice[6][Byte(a, 1)] ^ kSlice[5][Byte(a, 2)] ^ kSlice[4][Byte(a, 3)] ^
         kSlice[3][Byte(a, 4)] ^ kSlice[2][Byte(a, 5)] ^ kSlice[1][Byte(a, 6)] ^ kSlice[0][Byte(a, 7)];
}

// Runs whole blocks of four stretches of kLane bytes side by side, so the look-ups of
// one do not wait for those of the others; the later three start from zero and are joined
// on through the register's linearity:
//   reg(c, A B) = reg(c, A) * x^(8|B|) + reg(0, B), for each stretch in turn.
// Advances `p` and `size` past the blocks done.
template <size_t kLane>
inline uint32_t Interleave(uint32_t crc, const unsigned char*& p, size_t& size) {
  constexpr uint32_t kOneLane = ZeroBytesFactor(kLane);
  constexpr uint32_t kTwoLanes = ZeroBytesFactor(2 * kLane);
  constexpr uint32_t kThreeLanes = ZeroBytesFactor(3 * kLane);
  for (; size >= 4 * kLane; p += 4 * kLane, size -= 4 * kLane) {
    uint32_t c0 = crc, c1 = 0, c2 = 0, c3 = 0;
    for (size_t i = 0; i < kLane; i += 8) {
      c0 = Step8(c0, p + i);
      c1 = Step8(c1, p + kLane + i);
      c2 = Step8(c2, p + 2 * kLane + i);
      c3 = Step8(c3, p + 3 * kLane + i);
    }
    crc = MulModP(c0, kThreeLanes) ^ MulModP(c1, kTwoLanes) ^ MulModP(c2, kOneLane) ^ c3;
  }
  return crc;
}

inline uint32_t TableLoop(uint32_t crc, const unsigned char* p, size_t size) {
  for (size_t i = 0; i < size; ++i) crc = Crc32Table[(p[i] ^ crc) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace

uint32_t UpdateTable(uint32_t crc, const void* data, size_t size) noexcept {
  return TableLoop(crc, static_cast<const unsigned char*>(data), size);
}

uint32_t UpdateSlice8(uint32_t crc, const void* data, size_t size) noexcept {
  auto p = static_cast<const unsigned char*>(data);
  for (; size >= 8; p += 8, size -= 8) crc = Step8(crc, p);
  return TableLoop(crc, p, size);
}

uint32_t UpdateSlice16(uint32_t crc, const void* data, size_t size) noexcept {
  auto p = static_cast<const unsigned char*>(data);
  for (; size >= 16; p += 16, size -= 16) {
    const uint64_t a = Load64(p) ^ crc;
    const uint64_t b = Load64(p + 8);
    crc = kSlice[15][Byte(a, 0)] ^ kSlice[14][Byte(a, 1)] ^ kSlice[13][Byte(a, 2)] ^ kSlice[12][Byte(a, 3)] ^
          kSlice[11][Byte(a, 4)] ^ kSlice[10][Byte(a, 5)] ^ kSlice[9][Byte(a, 6)] ^ kSlice[8][Byte(a, 7)] ^
          kSlice[7][Byte(b, 0)] ^ kSlice[6][Byte(b, 1)] ^ kSlice[5][Byte(b, 2)] ^ kSlice[4][Byte(b, 3)] ^
          kSlice[3][Byte(b, 4)] ^ kSlice[2][Byte(b, 5)] ^ kSlice[1][Byte(b, 6)] ^ kSlice[0][Byte(b, 7)];
  }
  return UpdateSlice8(crc, p, size);
}

uint32_t UpdateInterleaved(uint32_t crc, const void* data, size_t size) noexcept {
  auto p = static_cast<const unsigned char*>(data);
  crc = Interleave<4096>(crc, p, size);
  crc = Interleave<512>(crc, p, size);
  return UpdateSlice16(crc, p, size);
}

}  // namespace quillon::crc32_detail
