/*
 * Provides the POSIX file operation engine in two forms: a new one per call, owned by the caller,
 * with its own UI factory and thread count, and one default-built instance shared by the process.
 */
#include "quillon/platform/file_operation_failure.h"
#include "quillon/platform/posix_file_operation_engine.h"
#include "system_file_operation.h"

namespace quillon::platform {

std::unique_ptr<ReportingFileOperationEngine> MakeSystemFileOperationEngine(FileOperationUiFactory ui,
                                                                            unsigned threads) {
  FileOperationEngineOptions options;
  options.threads = threads;
  return std::make_unique<PosixFileOperationEngine>(std::move(ui), SystemFileSystemCalls(), options);
}

FileOperationEngine& SystemFileOperationEngine() {
  static PosixFileOperationEngine engine;
  return engine;
}

// Returned by reference, so assigning to it changes the factory for later callers too.
FileOperationUiFactory& SystemFileOperationUiFactory() {
  static FileOperationUiFactory silent = [](HWND) { return std::make_unique<SilentFileOperationUi>(); };
  return silent;
}

}  // namespace quillon::platform
