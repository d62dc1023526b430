// Win32FileOperationEngine: file operations carried out by the Windows shell
// (SHFileOperationW), the service TFOperation was made for.
//
// Without a UI (a windowed program that installed no UI factory), a request goes to the
// shell as it stands: its lists in UTF-16, its flags one to one, its owner window when it
// is a window; the shell shows its own progress, questions and errors, and its result and
// aborted flag come back unchanged. One flag the engine carries out itself:
// FOF_RENAMEONCOLLISION, which wine's shell ignores: every item whose target name is taken
// gets the first free "name (n).ext" beside it, and the request goes to the shell with one
// target per item (FOF_MULTIDESTFILES).
//
// With a UI (the command-line tool's console), the engine asks the questions itself through
// the UI (delete, make a missing folder, each collision, each failure), shows progress by
// items, and hands the shell one item at a time with every window of its own turned off;
// the user's cancel takes effect between items (kFileOperationCancelled). A folder copied
// or moved onto a folder of the same name merges into it, asked about once as a collision:
// "overwrite" replaces the files of the same name inside it.
//
// What the shell does not promise, and this engine does not add: a file being written
// carries its real name while it is written, and a cancel or a failure leaves it half
// written; a name that another program takes between the engine's look and the shell's
// write is the shell's to handle.
#pragma once

#include "quillon/platform/file_operation_failure.h"
#include "quillon/platform/file_operation_ui.h"
#include "quillon/platform/shell_file_operation.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

class QUILLON_PLATFORM_EXPORT Win32FileOperationEngine final : public ReportingFileOperationEngine {
 public:
  // `ui` makes the UI of each request (empty: the installed factory); a factory that makes
  // none leaves the questions to the shell's own windows.
  explicit Win32FileOperationEngine(FileOperationUiFactory ui = {});

  // The shell's result: 0, a system error code, or one of the shell's own codes; EINVAL for
  // a path that is not UTF-8, kFileOperationCancelled for the user's cancel in the UI.
  int Run(SHFILEOPSTRUCTA& request) override;

  // What the last Run reported.
  const FileOperationFailure& LastFailure() const override { return last_failure_; }

 private:
  FileOperationUiFactory ui_;
  FileOperationFailure last_failure_;
};

}  // namespace quillon::platform
