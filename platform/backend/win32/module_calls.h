// The system's loader and its resource calls, in the pack's own terms: this header names none
// of the system's types or constants (whose resource-type macros would collide with the pack's
// RT_* names), so that the module list's code can use it beside them. Paths are UTF-16; every
// call that fails leaves the system's error code in `error`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillon::platform::win32 {

// LoadLibraryExW over a safe search: a path with a folder is made absolute and the modules it
// needs are looked for beside it and in the system's folders, a bare name in the system's
// folders alone; never in the current folder. Error dialogs stay off while it loads. Null on
// failure.
void* LoadModuleFile(const std::wstring& path, std::uint32_t& error);
// GetProcAddress.
void* ModuleProcedure(void* module, const char* name);
// FreeLibrary.
void ReleaseModule(void* module);
// GetModuleHandleExW from an address, the module's reference count left as it is; null when
// no module holds the address.
void* ModuleOfAddress(const void* address);
// GetModuleFileNameW, however long the path (a "\\?\" prefix taken off); false on failure.
bool ModuleFileName(void* module, std::wstring& path, std::uint32_t& error);

// GetUserDefaultLocaleName: the user's locale ("ru-RU"); false when the system names none.
bool UserLocaleName(std::wstring& name);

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
// A module file mapped as an image resource (LoadLibraryExW with LOAD_LIBRARY_AS_DATAFILE |
// LOAD_LIBRARY_AS_IMAGE_RESOURCE): its resources can be read and none of its code runs. The
// path is the file's own, as an open takes it; one too long for the loader's data-file search
// is mapped the same way by hand (an image section of the file).
class ResourceFile {
 public:
  ResourceFile() = default;
  ~ResourceFile();
  ResourceFile(const ResourceFile&) = delete;
  ResourceFile& operator=(const ResourceFile&) = delete;

  // False, with the system's error in `error`, when the file cannot be mapped as a module.
  bool Open(const std::wstring& path, std::uint32_t& error);
  // What ModuleResources reads.
  void* Module() const { return module_ != nullptr ? module_ : view_; }

 private:
  void* module_ = nullptr;  // from the loader
  void* view_ = nullptr;    // mapped by hand
};

// Every resource of a loaded module, in the order of its resource directory (by type, name,
// language); false when the module has no resources at all or they cannot be read.
bool ModuleResources(void* module, std::vector<ModuleResource>& resources, std::uint32_t& error);

}  // namespace quillon::platform::win32
