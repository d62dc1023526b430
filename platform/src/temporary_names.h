// The hidden names under which the pack writes something before it takes its real name
// (a file being copied, a folder being filled, a desktop entry or unit being written):
// ".NAME.~qop-PID-START-N", where PID is the writing process, START its start time (so that
// a process that reuses the id is not taken for it) and N a counter. Whatever is left under
// such a name after a kill can thus be told apart from the work of a live process. Earlier
// versions wrote ".NAME.~qop-PID-N", without the start time; such names are still read.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "quillon/platform/file_system_calls.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

// Safe to use from several threads at once.
class QUILLON_PLATFORM_EXPORT TemporaryNames {
 public:
  // A fresh name for something that will be called `base`, within the name limit.
  std::string Next(std::string_view base);

  // Calls `make(name)` with fresh names while it fails with EEXIST (a name taken by
  // someone else); `make` returns what the call it wraps returns (-1 and errno on failure).
  // Returns the name that worked, or an empty string with errno set.
  template <class Make>
  std::string MakeUnder(std::string_view base, Make make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = Next(base);
      if (make(name) >= 0) return name;
      if (errno != EEXIST) return {};
    }
    return {};
  }

 private:
  std::atomic<std::uint64_t> counter_{0};
};

// The start time of process `pid` (clock ticks since boot, from /proc/PID/stat); false when
// no process has that id (errno ENOENT) or it cannot be read (another errno).
QUILLON_PLATFORM_EXPORT bool ProcessStartTime(long pid, std::uint64_t& start);

// Who wrote a temporary: the process id and start time that its name carries.
struct TemporaryOwner {
  long pid = 0;
  std::uint64_t start = 0;
  bool start_known = true;  // false for a name of the earlier form, which has none
};

// The owner a temporary's name carries; false when `name` is not such a name.
QUILLON_PLATFORM_EXPORT bool ParseTemporaryName(std::string_view name, TemporaryOwner& owner);

// Whether the process that wrote a temporary has provably ended: no process has its id, or
// the one that has it started at another time (only where the name tells its start time:
// any process with the id of an earlier-form name may be its writer).
QUILLON_PLATFORM_EXPORT bool OwnerEnded(const TemporaryOwner& owner);

// Calls `found(name, st)` for each entry of the folder open as `dir_fd` that is a
// temporary (by its name) of a writer that has provably ended, and that belongs to this
// user (`st`: its lstat). A live writer's temporaries and another user's are never
// offered, nor anything in a folder where others could have renamed an entry of ours (one
// they may write, unless it is sticky). Best effort: a folder that cannot be read offers
// nothing.
void ForEachLeftover(FileSystemCalls& os, int dir_fd,
                     const std::function<void(const std::string& name, const struct stat& st)>& found);

}  // namespace quillon::platform
