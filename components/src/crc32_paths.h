// The ways of running the CRC-32 register, each giving exactly the plain table loop's
// result. Crc32Update (crc32_dispatch.cpp) picks one at run time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillon::crc32_detail {

// One table look-up per byte: the reference every other path is checked against.
uint32_t UpdateTable(uint32_t crc, const void* data, size_t size) noexcept;
// Slicing: 8 or 16 bytes per step through as many tables, on any processor.
uint32_t UpdateSlice8(uint32_t crc, const void* data, size_t size) noexcept;
uint32_t UpdateSlice16(uint32_t crc, const void* data, size_t size) noexcept;
// Four slicing-by-8 runs over consecutive stretches at once, joined at the end of each.
uint32_t UpdateInterleaved(uint32_t crc, const void* data, size_t size) noexcept;

#if defined(__x86_64__)
#define QUILLON_CRC32_X86 1
// Carry-less multiplication folding 128-bit lanes (PCLMULQDQ with SSE4.1).
uint32_t UpdatePclmul(uint32_t crc, const void* data, size_t size) noexcept;
// The same folding over 512-bit registers (VPCLMULQDQ with AVX-512).
uint32_t UpdateVpclmul(uint32_t crc, const void* data, size_t size) noexcept;
// Whether the processor (and the operating system, for the wide registers) supports them.
bool CpuHasPclmul() noexcept;
bool CpuHasVpclmul() noexcept;
#endif

}  // namespace quillon::crc32_detail
