/*
 * Builds engines that own the UI factory passed in, and keeps one shared engine and one shared
 * factory for the process.
 */
#include "quillon/platform/file_operation_failure.h"
#include "quillon/platform/win32_file_operation_engine.h"
#include "system_file_operation.h"

namespace quillon::platform {

std::unique_ptr<ReportingFileOperationEngine> MakeSystemFileOperationEngine(FileOperationUiFactory ui,
                                                                            unsigned /*threads*/) {
  return std::make_unique<Win32FileOperationEngine>(std::move(ui));
}

FileOperationEngine& SystemFileOperationEngine() {
  // Built without a factory, so each Run looks up CurrentFileOperationUiFactory() afresh.
  static Win32FileOperationEngine engine;
  return engine;
}

FileOperationUiFactory& SystemFileOperationUiFactory() {
  static FileOperationUiFactory none;  // the shell's own windows
  return none;
}

}  // namespace quillon::platform
