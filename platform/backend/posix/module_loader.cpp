// The module list's loader on Linux: dlopen and its neighbours, through the system-call seam.
#include <dlfcn.h>

#include "quillon/platform/file_system_calls.h"
#include "system_modules.h"

namespace quillon::platform {

void* SystemLoadModule(const std::string& path, std::string& why) {
  FileSystemCalls& os = CurrentFileSystemCalls();
  void* handle = os.DlOpen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = os.DlError();
    why = error ? error : "unknown error";
  }
  return handle;
}

void* SystemModuleSymbol(void* handle, const char* name) {
  return CurrentFileSystemCalls().DlSym(handle, name);
}

void SystemFreeModule(void* handle) {
  CurrentFileSystemCalls().DlClose(handle);
}

bool SystemModuleOf(const void* address, HMODULE& module, std::string* file) {
  Dl_info info{};
  if (CurrentFileSystemCalls().DlAddr(address, &info) == 0) return false;
  module = reinterpret_cast<HMODULE>(info.dli_fbase);
  if (file) *file = info.dli_fname ? info.dli_fname : "";
  return true;
}

std::string SystemUserLanguage() {
  return {};
}

// A shared object's resources are data of its own section, which the module hands to
// EnterModule itself.
std::optional<std::vector<uint8_t>> SystemOwnResources(HMODULE) {
  return std::nullopt;
}

}  // namespace quillon::platform
