// What an engine's last operation came to, for a program that words its own messages (the
// command-line tool): the failure it stopped at, and how many items were left undone.
#pragma once

#include <cstdint>
#include <string>

#include "quillon/platform_export.h"

namespace quillon::platform {

struct QUILLON_PLATFORM_EXPORT FileOperationFailure {
  int code = 0;               // 0 when the last operation succeeded
  std::string path;           // the path that failed; empty for a request error or a cancel
  std::string reason;         // "cannot copy 'a' to 'b': No space left on device"
  std::uint64_t skipped = 0;  // items left undone because the user declined them (a skipped collision)
  // Every item asked and not done: the skipped ones, and on a stop (a failure, a cancel) the
  // item it came at and every item after it.
  std::uint64_t not_done = 0;
};

}  // namespace quillon::platform
