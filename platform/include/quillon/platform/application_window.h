// The windows of the program's application object, as far as the shell's services need
// them: a request's dialogs belong to the main form's window when it exists, else to the
// application's own window. The visual layer installs its application object here, so
// that components that ask the shell need no link to it.
#pragma once

#include "quillon/platform/shell_file_operation.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

class QUILLON_PLATFORM_EXPORT ApplicationWindows {
 public:
  virtual ~ApplicationWindows() = default;
  virtual bool HasMainForm() const = 0;
  // Whether the main form's window has been made already.
  virtual bool MainFormHandleAllocated() const = 0;
  virtual HWND MainFormHandle() const = 0;
  virtual HWND ApplicationHandle() const = 0;
};

// The application in use: the one the visual layer installs, else one with no windows, as
// in a program without a user interface (replaceable_service.h).
QUILLON_PLATFORM_EXPORT ApplicationWindows& CurrentApplicationWindows();
QUILLON_PLATFORM_EXPORT ApplicationWindows* InstallApplicationWindows(ApplicationWindows* service);
using ScopedApplicationWindows = ScopedService<&InstallApplicationWindows>;

// The main form's window if there is a main form whose window exists, else the
// application's own window; null in a program without windows.
QUILLON_PLATFORM_EXPORT HWND OwnerWindowForDialogs();

}  // namespace quillon::platform
