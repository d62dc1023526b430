// What an engine's last operation came to, for a program that words its own messages (the
// command-line tool): the failure it stopped at, and how many items were left undone; and the
// system's engine, which tells it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "quillon/platform/file_operation_ui.h"
#include "quillon/platform/shell_file_operation.h"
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

// An engine that tells what its last Run came to.
class QUILLON_PLATFORM_EXPORT ReportingFileOperationEngine : public FileOperationEngine {
 public:
  virtual const FileOperationFailure& LastFailure() const = 0;
};

// The engine of this system, with the UI that `ui` makes for each request: the POSIX engine
// (posix_file_operation_engine.h) on `threads` threads (FileOperationEngineOptions), or the
// shell's on Windows (win32_file_operation_engine.h), which chooses its own.
QUILLON_PLATFORM_EXPORT std::unique_ptr<ReportingFileOperationEngine> MakeSystemFileOperationEngine(
    FileOperationUiFactory ui, unsigned threads = 0);

}  // namespace quillon::platform
