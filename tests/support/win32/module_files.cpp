#include "support/module_files.h"

#include <windows.h>

#include "quillon/rtl/wide_text.h"

namespace quillon::test {

void* LoadModuleFile(const std::string& path) {
  std::wstring wide;
  if (!rtl::WideFromUtf8(path, wide)) return nullptr;
  // A path with a folder, as the tests give it: the modules it needs are looked for beside it.
  wchar_t full[MAX_PATH];
  const DWORD length = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return LoadLibraryExW(full, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

void* ModuleExport(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void UnloadModuleFile(void* module) {
  FreeLibrary(static_cast<HMODULE>(module));
}

}  // namespace quillon::test
