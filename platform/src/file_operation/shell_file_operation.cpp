#include "quillon/platform/shell_file_operation.h"

#include <cerrno>
#include <mutex>

#include "quillon/platform/file_operation_ui.h"
#include "quillon/platform/posix_file_operation_engine.h"

namespace quillon::platform {

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

FileOperationUiFactory& Factory() {
  static FileOperationUiFactory factory;
  return factory;
}

FileOperationEngine*& Chosen() {
  static FileOperationEngine* engine = nullptr;
  return engine;
}

}  // namespace

void SetFileOperationUiFactory(FileOperationUiFactory factory) {
  std::lock_guard<std::mutex> guard(Lock());
  Factory() = std::move(factory);
}

std::unique_ptr<FileOperationUi> MakeFileOperationUi(HWND owner) {
  FileOperationUiFactory factory;
  {
    std::lock_guard<std::mutex> guard(Lock());
    factory = Factory();
  }
  std::unique_ptr<FileOperationUi> ui = factory ? factory(owner) : nullptr;
  if (!ui) ui = std::make_unique<SilentFileOperationUi>();
  return ui;
}

FileOperationEngine& DefaultFileOperationEngine() {
  static PosixFileOperationEngine built_in;
  std::lock_guard<std::mutex> guard(Lock());
  return Chosen() != nullptr ? *Chosen() : built_in;
}

void SetDefaultFileOperationEngine(FileOperationEngine* engine) {
  std::lock_guard<std::mutex> guard(Lock());
  Chosen() = engine;
}

int SHFileOperationA(SHFILEOPSTRUCTA* request) {
  if (request == nullptr) return EINVAL;
  return DefaultFileOperationEngine().Run(*request);
}

}  // namespace quillon::platform
