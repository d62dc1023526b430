// The windows of the program's application object, as far as the shell's services need
// them: a request's dialogs belong to the main form's window when it exists, else to the
// application's own window. The visual layer registers its application object here, so
// that components that ask the shell need no link to it.
#pragma once

#include "quillon/platform/shell_file_operation.h"

namespace quillon::platform {

class ApplicationWindows {
 public:
  virtual ~ApplicationWindows() = default;
  virtual bool HasMainForm() const = 0;
  // Whether the main form's window has been made already.
  virtual bool MainFormHandleAllocated() const = 0;
  virtual HWND MainFormHandle() const = 0;
  virtual HWND ApplicationHandle() const = 0;
};

// The registered application (null: none, as in a program without windows). The caller
// keeps it alive until it registers null.
void SetApplicationWindows(ApplicationWindows* application);
ApplicationWindows* CurrentApplicationWindows();

// The main form's window if there is a main form whose window exists, else the
// application's own window; null without an application.
HWND OwnerWindowForDialogs();

}  // namespace quillon::platform
