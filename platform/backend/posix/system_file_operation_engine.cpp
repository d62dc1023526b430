#include "quillon/platform/file_operation_failure.h"
#include "quillon/platform/posix_file_operation_engine.h"

namespace quillon::platform {

std::unique_ptr<ReportingFileOperationEngine> MakeSystemFileOperationEngine(FileOperationUiFactory ui) {
  return std::make_unique<PosixFileOperationEngine>(std::move(ui));
}

}  // namespace quillon::platform
