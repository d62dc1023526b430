// The file-operation services on Windows: the shell's engine, and no UI unless a program
// installs one, so that the shell shows its own windows.
#include "quillon/platform/file_operation_ui.h"
#include "quillon/platform/shell_file_operation.h"
#include "quillon/platform/win32_file_operation_engine.h"

#include <cerrno>

namespace quillon::platform {

namespace {

// An empty factory, which MakeFileOperationUi tests for before calling it.
FileOperationUiFactory& BuiltInFileOperationUiFactory() {
  static FileOperationUiFactory none;  // the shell's own windows
  return none;
}

// The engine is built on the first call and lives until the program ends.
FileOperationEngine& BuiltInFileOperationEngine() {
  static Win32FileOperationEngine engine;
  return engine;
}

// Both slots are constant-initialized, so code that runs during start-up in another source file
// can already use them.
constinit ReplaceableService<FileOperationUiFactory> installed_ui_factory{&BuiltInFileOperationUiFactory};
constinit ReplaceableService<FileOperationEngine> installed_engine{&BuiltInFileOperationEngine};

}  // namespace

FileOperationUiFactory& CurrentFileOperationUiFactory() {
  return installed_ui_factory.Current();
}

FileOperationUiFactory* InstallFileOperationUiFactory(FileOperationUiFactory* service) {
  return installed_ui_factory.Install(service);
}

// The result is never null: with no factory, or one that returns nothing, the caller gets a
// SilentFileOperationUi.
std::unique_ptr<FileOperationUi> MakeFileOperationUi(HWND owner) {
  const FileOperationUiFactory& factory = CurrentFileOperationUiFactory();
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

// A null request ends here with EINVAL and reaches no engine; any other goes to the engine
// installed at that moment.
int SHFileOperationA(SHFILEOPSTRUCTA* request) {
  if (request == nullptr) return EINVAL;
  return CurrentFileOperationEngine().Run(*request);
}

}  // namespace quillon::platform
