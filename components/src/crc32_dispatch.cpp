// Chooses the fastest CRC-32 path that the processor runs, once.
#include <atomic>
#include <vector>

#include "crc32_paths.h"
#include "quillon/crc32.h"

namespace quillon {
namespace {

using UpdateFn = uint32_t (*)(uint32_t, const void*, size_t) noexcept;

const std::vector<Crc32Method>& Methods() {
  static const std::vector<Crc32Method> methods = [] {
    std::vector<Crc32Method> m = {{"table", crc32_detail::UpdateTable},
                                  {"slice8", crc32_detail::UpdateSlice8},
                                  {"slice16", crc32_detail::UpdateSlice16},
                                  {"interleaved", crc32_detail::UpdateInterleaved}};
#if defined(QUILLON_CRC32_X86)
    if (crc32_detail::CpuHasPclmul()) m.push_back({"pclmul", crc32_detail::UpdatePclmul});
    if (crc32_detail::CpuHasVpclmul()) m.push_back({"vpclmul", crc32_detail::UpdateVpclmul});
#endif
    return m;
  }();
  return methods;
}

uint32_t Resolve(uint32_t crc, const void* data, size_t size) noexcept;

// Starts at the resolver, which puts the chosen path here; any thread may race to do so,
// since each stores the same value.
std::atomic<UpdateFn> g_update{Resolve};

uint32_t Resolve(uint32_t crc, const void* data, size_t size) noexcept {
  const UpdateFn best = Methods().back().update;
  g_update.store(best, std::memory_order_relaxed);
  return best(crc, data, size);
}

}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) noexcept {
  if (size == 0) return crc;
  return g_update.load(std::memory_order_relaxed)(crc, data, size);
}

std::span<const Crc32Method> Crc32Methods() noexcept {
  return Methods();
}

}  // namespace quillon
