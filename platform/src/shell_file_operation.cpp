// SHFileOperationA and its two replaceable services, the engine and the UI factory; their
// built-in values are the system's (platform/backend/<system>/system_file_operation_engine.cpp).
#include "quillon/platform/shell_file_operation.h"

#include <cerrno>

#include "quillon/platform/file_operation_ui.h"
#include "system_file_operation.h"

namespace quillon::platform {

namespace {

// Constant initialization makes both services usable from other static constructors, whatever
// order those run in.
constinit ReplaceableService<FileOperationUiFactory> installed_ui_factory{&SystemFileOperationUiFactory};
constinit ReplaceableService<FileOperationEngine> installed_engine{&SystemFileOperationEngine};

}  // namespace

FileOperationUiFactory& CurrentFileOperationUiFactory() {
  return installed_ui_factory.Current();
}

FileOperationUiFactory* InstallFileOperationUiFactory(FileOperationUiFactory* service) {
  return installed_ui_factory.Install(service);
}

std::unique_ptr<FileOperationUi> MakeFileOperationUi(HWND owner) {
  const FileOperationUiFactory& factory = CurrentFileOperationUiFactory();
  // The factory may be empty or may itself return null; both cases end in the silent UI, so
  // callers always get an object.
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
  // A null request is refused here because Run takes a reference. Otherwise the engine's result is
  // returned unchanged, and an installed engine replaces the built-in one for this call too.
  if (request == nullptr) return EINVAL;
  return CurrentFileOperationEngine().Run(*request);
}

}  // namespace quillon::platform
