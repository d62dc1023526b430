/*
 * Hands a shell file request to the engine installed at that moment, refusing only a null request
 * itself, with EINVAL. The engine and the factory for its user interface each sit in a replaceable
 * slot that names a built-in default. Those defaults are function-local statics, constructed when
 * first asked for.
 */
#include "quillon/platform/shell_file_operation.h"

#include <cerrno>

#include "quillon/platform/file_operation_ui.h"
#include "quillon/platform/posix_file_operation_engine.h"

namespace quillon::platform {

namespace {

FileOperationUiFactory& BuiltInFileOperationUiFactory() {
  static FileOperationUiFactory silent = [](HWND) { return std::make_unique<SilentFileOperationUi>(); };
  return silent;
}

FileOperationEngine& BuiltInFileOperationEngine() {
  static PosixFileOperationEngine engine;
  return engine;
}

// Constant initialization makes both slots usable from other files' static constructors, whatever
// order those run in.
constinit ReplaceableService<FileOperationUiFactory> installed_ui_factory{&BuiltInFileOperationUiFactory};
constinit ReplaceableService<FileOperationEngine> installed_engine{&BuiltInFileOperationEngine};

}  // namespace

FileOperationUiFactory& CurrentFileOperationUiFactory() {
  return installed_ui_factory.Current();
}

FileOperationUiFactory* InstallFileOperationUiFactory(FileOperationUiFactory* service) {
  return installed_ui_factory.Install(service);
}

std::unique_ptr<FileOperationUi> MakeFileOperationUi(HWND owner) {
  const FileOperationUiFactory& factory = CurrentFileOperationUiFactory();
  // An empty factory and one that returns null both end in the silent interface, so callers get a
  // non-null pointer.
  std::unique_ptr<FileOperationUi> ui = factory ? factory(owner) : nullptr;
  if (!ui) ui = std::make_unique<SilentFileOperationUi>();
  return ui;
}

FileOperationEngine& CurrentFileOperationEngine() {
  return installed_engine.Current();
}

FileOperationEngine* InstallFileOperationEngine(FileOperationEngine* service) {
  return installed_engine.Install(service);
}

int SHFileOperationA(SHFILEOPSTRUCTA* request) {
  if (request == nullptr) return EINVAL;
  return CurrentFileOperationEngine().Run(*request);
}

}  // namespace quillon::platform
