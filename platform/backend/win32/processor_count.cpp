// The usable processors on Windows: the process's affinity mask (its processor group's).
#include <windows.h>

#include <bit>
#include <thread>

#include "system_backend.h"

namespace quillon::platform {

unsigned SystemProcessorCount(bool through_installed_calls) noexcept {
  (void)through_installed_calls;  // no seam beneath: the system's answer either way
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) != 0 && process_mask != 0)
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process_mask)));
  const unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? online : 1;
}

}  // namespace quillon::platform
