#include "quillon/platform/application_window.h"

#include <atomic>

namespace quillon::platform {

namespace {
std::atomic<ApplicationWindows*> registered{nullptr};
}

void SetApplicationWindows(ApplicationWindows* application) {
  registered = application;
}

ApplicationWindows* CurrentApplicationWindows() {
  return registered;
}

HWND OwnerWindowForDialogs() {
  const ApplicationWindows* application = registered;
  if (application == nullptr) return nullptr;
  if (application->HasMainForm() && application->MainFormHandleAllocated())
    return application->MainFormHandle();
  return application->ApplicationHandle();
}

}  // namespace quillon::platform
