/*
 * Joins registers of adjacent stretches computed apart, the second started from zero.
 */
#include "crc32_gf2.h"
#include "quillon/crc32.h"

namespace quillon {

uint32_t Crc32Combine(uint32_t crc, uint32_t tail, uint64_t tail_length) noexcept {
  return crc32_detail::MulModP(crc, crc32_detail::ZeroBytesFactor(tail_length)) ^ tail;
}

}  // namespace quillon
