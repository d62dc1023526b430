// What the platform's portable sources ask of the operating system's backend
// (platform/backend/<system>/), one definition per system.
#pragma once

#include <cstdint>
#include <string>

namespace quillon::platform {

// The path of the running program as the system tells it; empty when it cannot.
std::string SystemExecutablePath();

// The local time's offset from UTC at a POSIX instant (time_zone rules then); see file_time.h.
bool SystemUtcOffsetAt(int64_t seconds, int64_t& offset_seconds);

// The processors this process may run on, at least 1; asked through the system-call seam in
// use (which a test may fake) when `through_installed_calls` is set, else of the system itself.
unsigned SystemProcessorCount(bool through_installed_calls) noexcept;

// The codes a search gives as the system's own does: for a path that holds a NUL (which no
// name can), and from FindNext at the end of the entries.
extern const int kSearchInvalidPathError;
extern const int kSearchEndError;

}  // namespace quillon::platform
