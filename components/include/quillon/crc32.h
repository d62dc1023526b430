// The CRC-32 engine: the reflected CRC-32 of ISO-HDLC, Ethernet and zlib (polynomial
// 0xEDB88320) as a plain register update. The register starts at the caller's value and
// ends as it stands: nothing is complemented on the way in or out, so a start value of
// 0xFFFFFFFF gives the complement of the standard CRC-32 and consecutive stretches can be
// chained (the result of one is the start value of the next).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "quillon/components_export.h"

namespace quillon {

// The byte table of the reflected CRC-32: entry i is the register after shifting byte i
// through a zero register eight bits at a time. Constant data, 256 entries.
extern QUILLON_COMPONENTS_EXPORT const std::array<uint32_t, 256> Crc32Table;

// Runs the register `crc` over `size` bytes at `data` and returns it. Every path gives
// the result of the plain table loop, one look-up per byte; this one takes the fastest
// path that the processor offers, chosen once at the first call. `data` may be null when
// `size` is 0.
QUILLON_COMPONENTS_EXPORT uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) noexcept;

// The register after running from `crc` over a stretch of bytes, given `tail`, the
// register after running from zero over that stretch, and its length in bytes:
//   Crc32Combine(crc, Crc32Update(0, B, n), n) == Crc32Update(crc, B, n)
// for every start value, so stretches computed apart (on several threads, say) join
// exactly. Costs a few hundred operations, whatever the length.
QUILLON_COMPONENTS_EXPORT uint32_t Crc32Combine(uint32_t crc, uint32_t tail, uint64_t tail_length) noexcept;

// One way of computing the same update, for tests and benchmarks that compare them.
struct QUILLON_COMPONENTS_EXPORT Crc32Method {
  const char* name;  // "table", "slice8", "slice16", "pclmul", "vpclmul"
  uint32_t (*update)(uint32_t crc, const void* data, size_t size) noexcept;
};

// The methods that this processor can run, slowest first; the last is what Crc32Update uses.
QUILLON_COMPONENTS_EXPORT std::span<const Crc32Method> Crc32Methods() noexcept;

}  // namespace quillon
