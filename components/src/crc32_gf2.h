// Arithmetic on register values as polynomials over GF(2) modulo the CRC-32 polynomial,
// bit-reflected as the register holds them (bit 31 is the coefficient of x^0). Running
// the register over bytes is linear in this arithmetic:
//   reg(c, A B) = reg(c, A) * x^(8|B|) + reg(0, B)
// which lets stretches computed apart be joined exactly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillon::crc32_detail {

// a(x) * b(x) mod P.
constexpr uint32_t MulModP(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t m = 1u << 31; m != 0; m >>= 1) {
    if (a & m) product ^= b;
    b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
  }
  return product;
}

// kZeroPowers[k] = x^(8 * 2^k) mod P.
constexpr std::array<uint32_t, 64> kZeroPowers = [] {
  std::array<uint32_t, 64> powers{};
  powers[0] = 1u << 23;  // x^8
  for (size_t k = 1; k < powers.size(); ++k) powers[k] = MulModP(powers[k - 1], powers[k - 1]);
  return powers;
}();

// x^(8 * bytes) mod P: what a register value is multiplied by when that many zero bytes
// go through it.
constexpr uint32_t ZeroBytesFactor(uint64_t bytes) {
  uint32_t factor = 1u << 31;  // x^0
  for (size_t k = 0; bytes != 0; bytes >>= 1, ++k)
    if (bytes & 1) factor = MulModP(factor, kZeroPowers[k]);
  return factor;
}

}  // namespace quillon::crc32_detail
