// The system's loader and its resource calls, in the pack's own terms: this header names none
// of the system's types or constants (whose resource-type macros would collide with the pack's
// RT_* names), so that the module list's code can use it beside them. Paths are UTF-16; every
// call that fails leaves the system's error code in `error`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillon::platform::win32 {

// How a module file is loaded: to run it (its imports resolved, its start-up code run), or
// mapped as an image resource only, so that its resources can be read and none of its code
// runs.
enum class ModuleUse : std::uint8_t { kRun, kResourcesOnly };

// LoadLibraryExW over a safe search: a path with a folder is made absolute and the modules it
// needs are looked for beside it and in the system's folders, a bare name in the system's
// folders alone; never in the current folder. Error dialogs stay off while it loads. Null on
// failure.
void* LoadModuleFile(const std::wstring& path, ModuleUse use, std::uint32_t& error);
// GetProcAddress.
void* ModuleProcedure(void* module, const char* name);
// FreeLibrary.
void ReleaseModule(void* module);
// GetModuleHandleExW from an address, the module's reference count left as it is; null when
// no module holds the address.
void* ModuleOfAddress(const void* address);
// GetModuleFileNameW, however long the path (a "\\?\" prefix taken off); false on failure.
bool ModuleFileName(void* module, std::wstring& path, std::uint32_t& error);

// A resource type or name as the system gives it: a number, or a text.
struct ResourceKey {
  bool IsNumber = false;
  std::uint16_t Number = 0;
  std::wstring Text;
};
// One resource of a module, its data inside the module's mapping (valid while it stays loaded).
struct ModuleResource {
  ResourceKey Type;
  ResourceKey Name;
  std::uint16_t Language = 0;
  const void* Data = nullptr;
  std::uint32_t Size = 0;
};
// Every resource of a loaded module, in the order of its resource directory (by type, name,
// language); false when the module has no resources at all or they cannot be read.
bool ModuleResources(void* module, std::vector<ModuleResource>& resources, std::uint32_t& error);

}  // namespace quillon::platform::win32
