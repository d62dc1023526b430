// The built-in file-operation services of the system the pack is built for
// (platform/backend/<system>/): what CurrentFileOperationEngine and
// CurrentFileOperationUiFactory give until a program installs its own.
#pragma once

#include "quillon/platform/file_operation_ui.h"
#include "quillon/platform/shell_file_operation.h"

namespace quillon::platform {

// The system's engine: the pack's own on POSIX, the shell's on Windows.
FileOperationEngine& SystemFileOperationEngine();
// On POSIX a silent UI; on Windows none, so that the shell shows its own windows.
FileOperationUiFactory& SystemFileOperationUiFactory();

}  // namespace quillon::platform
