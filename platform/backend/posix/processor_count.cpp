// The usable processors over Linux: the process's affinity mask.
#include <sched.h>

#include <thread>

#include "quillon/platform/file_system_calls.h"
#include "system_backend.h"

namespace quillon::platform {

// The process's affinity mask comes first, since it can be narrower than the machine: pinned to 2
// of 8 processors, the result is 2.
unsigned SystemProcessorCount(bool through_installed_calls) noexcept {
  FileSystemCalls& os = through_installed_calls ? CurrentFileSystemCalls() : SystemFileSystemCalls();
  cpu_set_t set;
  CPU_ZERO(&set);
  if (os.SchedGetAffinity(sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const unsigned online = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when it cannot tell, so the result is at least 1.
  return online > 0 ? online : 1;
}

}  // namespace quillon::platform
