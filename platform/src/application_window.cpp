/*
 * Picks the window that owns a dialog and keeps the replaceable service that knows the program's
 * windows. The service is set up with a built-in source that reports no main form and only null
 * handles. The choice is made from the current service on every call, so it can change as forms
 * come and go.
 */
#include "quillon/platform/application_window.h"

namespace quillon::platform {

namespace {

class NoApplicationWindows final : public ApplicationWindows {
 public:
  bool HasMainForm() const override { return false; }
  bool MainFormHandleAllocated() const override { return false; }
  HWND MainFormHandle() const override { return nullptr; }
  HWND ApplicationHandle() const override { return nullptr; }
};

ApplicationWindows& BuiltInApplicationWindows() {
  static NoApplicationWindows none;
  return none;
}

constinit ReplaceableService<ApplicationWindows> installed_application_windows{&BuiltInApplicationWindows};

}  // namespace

ApplicationWindows& CurrentApplicationWindows() {
  return installed_application_windows.Current();
}

ApplicationWindows* InstallApplicationWindows(ApplicationWindows* service) {
  return installed_application_windows.Install(service);
}

// Asks for the main form's handle only once it is allocated; otherwise the application's handle is
// returned, which may be null.
HWND OwnerWindowForDialogs() {
  const ApplicationWindows& application = CurrentApplicationWindows();
  if (application.HasMainForm() && application.MainFormHandleAllocated()) return application.MainFormHandle();
  return application.ApplicationHandle();
}

}  // namespace quillon::platform
