// Carry-less-multiply folding for x86-64, after the method of Intel's white paper "Fast
// CRC Computation for Generic Polynomials Using PCLMULQDQ Instruction". A 128-bit lane
// holding message bits M at distance D before later data is replaced by a value of the
// same residue: the low quadword times x^(D+32) mod P plus the high quadword times
// x^(D-32) mod P (the extra x^32 makes up for the reflected product being one bit short).
// Many lanes fold independently, so the multiplier stays busy; the last lane is reduced
// through the byte table. Each function carries its own target attribute, so the library
// still runs on processors without these instructions; the caller checks first.
#include "crc32_paths.h"

#if defined(QUILLON_CRC32_X86)

#include <immintrin.h>

#include <cstring>

namespace quillon::crc32_detail {
namespace {

// Fold constants for a distance of D bits: {x^(D+32) mod P, x^(D-32) mod P}, each
// bit-reflected and shifted left by one, for the low and the high quadword. (The
// masked and set forms of the intrinsics below keep GCC 12 from warning about the
// undefined registers that the plain forms start from.)
constexpr uint64_t kFold128Lo = 0x1751997D0, kFold128Hi = 0x0CCAA009E;
constexpr uint64_t kFold256Lo = 0x0F1DA05AA, kFold256Hi = 0x15A546366;
constexpr uint64_t kFold384Lo = 0x03DB1ECDC, kFold384Hi = 0x174359406;
constexpr uint64_t kFold512Lo = 0x154442BD4, kFold512Hi = 0x1C6E41596;
constexpr uint64_t kFold2048Lo = 0x11542778A, kFold2048Hi = 0x1322D1430;
constexpr uint64_t kFold4096Lo = 0x01072DB28, kFold4096Hi = 0x1D741F35C;

#define QUILLON_TARGET_PCLMUL __attribute__((target("pclmul,sse4.1")))
#define QUILLON_TARGET_VPCLMUL \
  __attribute__((target("pclmul,sse4.1,avx2,avx512f,avx512vl,avx512bw,avx512dq,vpclmulqdq")))

QUILLON_TARGET_PCLMUL inline __m128i Fold128(__m128i x, __m128i k, __m128i next) {
  const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

QUILLON_TARGET_PCLMUL inline __m128i Load128(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The register after the 16 bytes of `x` went through a zero register, then `rest`.
QUILLON_TARGET_PCLMUL inline uint32_t Finish(__m128i x, const unsigned char* rest, size_t size) {
  unsigned char lane[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lane), x);
  return UpdateSlice16(UpdateSlice16(0, lane, sizeof lane), rest, size);
}

// Folds `x` over the remaining whole 16-byte lanes, then finishes with the tail.
QUILLON_TARGET_PCLMUL inline uint32_t FoldLanes(__m128i x, const unsigned char* p, size_t size) {
  const __m128i k128 = _mm_set_epi64x(kFold128Hi, kFold128Lo);
  for (; size >= 16; p += 16, size -= 16) x = Fold128(x, k128, Load128(p));
  return Finish(x, p, size);
}

QUILLON_TARGET_VPCLMUL inline __m512i Fold512(__m512i x, __m512i k, __m512i next) {
  const __m512i lo = _mm512_clmulepi64_epi128(x, k, 0x00);
  const __m512i hi = _mm512_clmulepi64_epi128(x, k, 0x11);
  return _mm512_ternarylogic_epi64(lo, hi, next, 0x96);  // lo ^ hi ^ next
}

QUILLON_TARGET_VPCLMUL inline __m512i Load512(const unsigned char* p) {
  return _mm512_loadu_si512(p);
}

QUILLON_TARGET_VPCLMUL inline __m512i Broadcast(uint64_t lo, uint64_t hi) {
  const auto l = static_cast<long long>(lo), h = static_cast<long long>(hi);
  return _mm512_set_epi64(h, l, h, l, h, l, h, l);
}

}  // namespace

QUILLON_TARGET_PCLMUL uint32_t UpdatePclmul(uint32_t crc, const void* data, size_t size) noexcept {
  auto p = static_cast<const unsigned char*>(data);
  if (size < 64) return UpdateSlice16(crc, p, size);
  // The start value joins the first four bytes: the register is linear in them.
  __m128i x0 = _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x1 = Load128(p + 16), x2 = Load128(p + 32), x3 = Load128(p + 48);
  p += 64;
  size -= 64;
  const __m128i k512 = _mm_set_epi64x(kFold512Hi, kFold512Lo);
  for (; size >= 64; p += 64, size -= 64) {
    x0 = Fold128(x0, k512, Load128(p));
    x1 = Fold128(x1, k512, Load128(p + 16));
    x2 = Fold128(x2, k512, Load128(p + 32));
    x3 = Fold128(x3, k512, Load128(p + 48));
  }
  const __m128i k128 = _mm_set_epi64x(kFold128Hi, kFold128Lo);
  __m128i x = Fold128(x0, k128, x1);
  x = Fold128(x, k128, x2);
  x = Fold128(x, k128, x3);
  return FoldLanes(x, p, size);
}

QUILLON_TARGET_VPCLMUL uint32_t UpdateVpclmul(uint32_t crc, const void* data, size_t size) noexcept {
  auto p = static_cast<const unsigned char*>(data);
  if (size < 256) return UpdatePclmul(crc, p, size);
  __m512i z0 = _mm512_xor_si512(Load512(p), _mm512_set_epi64(0, 0, 0, 0, 0, 0, 0, crc));
  __m512i z1 = Load512(p + 64), z2 = Load512(p + 128), z3 = Load512(p + 192);
  p += 256;
  size -= 256;
  const __m512i k2048 = Broadcast(kFold2048Lo, kFold2048Hi);
  if (size >= 512) {
    __m512i z4 = Load512(p), z5 = Load512(p + 64), z6 = Load512(p + 128), z7 = Load512(p + 192);
    p += 256;
    size -= 256;
    const __m512i k4096 = Broadcast(kFold4096Lo, kFold4096Hi);
    for (; size >= 512; p += 512, size -= 512) {
      z0 = Fold512(z0, k4096, Load512(p));
      z1 = Fold512(z1, k4096, Load512(p + 64));
      z2 = Fold512(z2, k4096, Load512(p + 128));
      z3 = Fold512(z3, k4096, Load512(p + 192));
      z4 = Fold512(z4, k4096, Load512(p + 256));
      z5 = Fold512(z5, k4096, Load512(p + 320));
      z6 = Fold512(z6, k4096, Load512(p + 384));
      z7 = Fold512(z7, k4096, Load512(p + 448));
    }
    z0 = Fold512(z0, k2048, z4);
    z1 = Fold512(z1, k2048, z5);
    z2 = Fold512(z2, k2048, z6);
    z3 = Fold512(z3, k2048, z7);
  }
  for (; size >= 256; p += 256, size -= 256) {
    z0 = Fold512(z0, k2048, Load512(p));
    z1 = Fold512(z1, k2048, Load512(p + 64));
    z2 = Fold512(z2, k2048, Load512(p + 128));
    z3 = Fold512(z3, k2048, Load512(p + 192));
  }
  const __m512i k512 = Broadcast(kFold512Lo, kFold512Hi);
  __m512i z = Fold512(z0, k512, z1);
  z = Fold512(z, k512, z2);
  z = Fold512(z, k512, z3);
  for (; size >= 64; p += 64, size -= 64) z = Fold512(z, k512, Load512(p));
  // The four lanes of z lie 384, 256, 128 and 0 bits before the end of the register:
  // fold the first three onto the last in one multiplication each way.
  const __m512i k_lanes =
      _mm512_set_epi64(0, 0, kFold128Hi, kFold128Lo, kFold256Hi, kFold256Lo, kFold384Hi, kFold384Lo);
  const __m512i folded = _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(z, k_lanes, 0x00),
                                                   _mm512_clmulepi64_epi128(z, k_lanes, 0x11),
                                                   _mm512_maskz_mov_epi64(0xC0, z), 0x96);
  alignas(64) unsigned char lanes[64];
  _mm512_store_si512(lanes, folded);
  const __m128i x = _mm_xor_si128(_mm_xor_si128(Load128(lanes), Load128(lanes + 16)),
                                  _mm_xor_si128(Load128(lanes + 32), Load128(lanes + 48)));
  return FoldLanes(x, p, size);
}

bool CpuHasPclmul() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

bool CpuHasVpclmul() noexcept {
  __builtin_cpu_init();
  return CpuHasPclmul() && __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx512f") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512dq");
}

}  // namespace quillon::crc32_detail

#endif  // QUILLON_CRC32_X86
