#include "quillon/platform/file_operation_failure.h"
#include "quillon/platform/win32_file_operation_engine.h"

namespace quillon::platform {

std::unique_ptr<ReportingFileOperationEngine> MakeSystemFileOperationEngine(FileOperationUiFactory ui) {
  return std::make_unique<Win32FileOperationEngine>(std::move(ui));
}

}  // namespace quillon::platform
