/*
 * Loads modules, looks up their symbols and file names, and lists their resources, with handles
 * passed as void pointers and failures as system error codes. Paths go through FullPath before a
 * file is opened, except for bare module names, which are left to the loader's search. Listing
 * resources nests three system enumerations, by type, name and language, whose callbacks share one
 * Enumeration. The entries point into the module's mapping, so the module must stay mapped while
 * they are used.
 */
#include "module_calls.h"

#include <windows.h>

namespace quillon::platform::win32 {
namespace {

// The absolute form of `path`, with the "\\?\" prefix that lifts the MAX_PATH limit when it
// is that long.
bool FullPath(const std::wstring& path, std::wstring& full, std::uint32_t& error) {
  // Such a path is taken literally by the system, so it must already be absolute and is passed on
  // unchanged.
  if (path.starts_with(L"\\\\?\\")) {
    full = path;
    return true;
  }
  full.assign(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) {
      error = GetLastError();
      return false;
    }
    // On success the length leaves out the terminating null; when the buffer is too small it is
    // the size needed, null included. For a path of 300 characters the first call returns 301, the
    // buffer grows to that, and the second call returns 300 and ends the loop.
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  // With its null, a path of 259 characters still fits MAX_PATH; from 260 on it gets the prefix. A
  // share needs the UNC form: "\\server\share\x" becomes "\\?\UNC\server\share\x".
  if (full.size() >= MAX_PATH)
    full = full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
  return true;
}

bool HasFolder(const std::wstring& path) {
  return path.find_first_of(L"\\/:") != std::wstring::npos;
}

ResourceKey KeyOf(LPCWSTR key) {
  // The system passes a numeric key as a pointer whose value is the number itself, so it must not
  // be read as text.
  if (IS_INTRESOURCE(key)) return {true, static_cast<std::uint16_t>(reinterpret_cast<ULONG_PTR>(key)), {}};
  return {false, 0, key};
}

// For a text key the pointer belongs to `key`, which must outlive its use.
LPCWSTR SystemKey(const ResourceKey& key) {
  return key.IsNumber ? MAKEINTRESOURCEW(key.Number) : key.Text.c_str();
}

// Whether [data, data + size) lies in the mapping of the module whose image starts at `base`: a
// damaged or hostile file may claim resource data beyond its image, which must not be read.
bool InsideImage(const void* base, const void* data, DWORD size) {
  auto at = reinterpret_cast<ULONG_PTR>(data);
  const ULONG_PTR end = at + size;
  // The sum wrapped round the address space, so the claimed size cannot be real.
  if (end < at) return false;
  // One query covers only a run of pages with equal attributes, so the walk goes region by region.
  // Data from base + 0x1800 to base + 0x2800, with a region ending at base + 0x2000, takes a
  // second query from there. An empty range passes without a query.
  while (at < end) {
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) == 0 ||
        region.AllocationBase != base || region.State != MEM_COMMIT ||
        (region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0)
      return false;
    at = reinterpret_cast<ULONG_PTR>(region.BaseAddress) + region.RegionSize;
  }
  return true;
}

// The state the callbacks share through their context argument: AddType sets the type, AddName the
// name, and AddLanguage reads both to find the resource.
struct Enumeration {
  HMODULE module;
  std::vector<ModuleResource>* resources;
  ResourceKey type;
  ResourceKey name;
  DWORD error = 0;  // why the enumeration stopped, when a resource failed
};

BOOL CALLBACK AddLanguage(HMODULE module, LPCWSTR, LPCWSTR, WORD language, LONG_PTR context) {
  auto& e = *reinterpret_cast<Enumeration*>(context);
  HRSRC found = FindResourceExW(module, SystemKey(e.type), SystemKey(e.name), language);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  if (!loaded) {
    // The error must not be zero here, because the callers take zero to mean that no resource
    // failed.
    e.error = GetLastError() != 0 ? GetLastError() : ERROR_RESOURCE_DATA_NOT_FOUND;
    return FALSE;
  }
  const void* data = LockResource(loaded);
  const DWORD size = SizeofResource(module, found);
  // The image's start: a module mapped as an image resource has its low bits set.
  const auto* base = reinterpret_cast<const void*>(reinterpret_cast<ULONG_PTR>(module) & ~ULONG_PTR{3});
  if (!InsideImage(base, data, size)) {
    e.error = ERROR_INVALID_DATA;
    return FALSE;
  }
  // The data is not copied: the pointer leads into the module's mapping.
  e.resources->push_back({e.type, e.name, language, data, size});
  return TRUE;
}

BOOL CALLBACK AddName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR context) {
  auto& e = *reinterpret_cast<Enumeration*>(context);
  e.name = KeyOf(name);
  // Testing the error as well makes a failure in AddLanguage stop the enclosing enumerations too.
  return EnumResourceLanguagesW(module, type, name, AddLanguage, context) && e.error == 0;
}

BOOL CALLBACK AddType(HMODULE module, LPWSTR type, LONG_PTR context) {
  auto& e = *reinterpret_cast<Enumeration*>(context);
  e.type = KeyOf(type);
  return EnumResourceNamesW(module, type, AddName, context) && e.error == 0;
}

}  // namespace

void* LoadModuleFile(const std::wstring& path, std::uint32_t& error) {
  std::wstring target = path;
  // These flags leave the current directory and PATH out of the search.
  DWORD flags = LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
  if (HasFolder(path)) {
    if (!FullPath(path, target, error)) return nullptr;
    // Lets the module's dependencies be found in its own folder; the flag requires an absolute
    // path, which FullPath has just made.
    flags |= LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR;
  }
  // A missing or damaged module the package needs is an error for the caller, not a dialog.
  DWORD previous_mode = 0;
  const bool mode_set = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_mode);
  HMODULE module = LoadLibraryExW(target.c_str(), nullptr, flags);
  // Read before the error mode is restored, as that call could change the last error.
  if (!module) error = GetLastError();
  if (mode_set) SetThreadErrorMode(previous_mode, nullptr);
  return module;
}

ResourceFile::~ResourceFile() {
  if (module_) FreeLibrary(static_cast<HMODULE>(module_));
  if (view_) UnmapViewOfFile(view_);
}

bool ResourceFile::Open(const std::wstring& path, std::uint32_t& error) {
  std::wstring full;
  if (!FullPath(path, full, error)) return false;
  // Paths with the prefix, whether given so or lengthened by FullPath, are mapped by hand below;
  // the others go through the loader.
  if (!full.starts_with(L"\\\\?\\")) {
    module_ =
        LoadLibraryExW(full.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module_) error = GetLastError();
    return module_ != nullptr;
  }
  HANDLE file = CreateFileW(full.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return false;
  }
  // SEC_IMAGE lays the sections out at their virtual addresses, as in a loaded module, without
  // running any of its code.
  HANDLE section = CreateFileMappingW(file, nullptr, PAGE_READONLY | SEC_IMAGE, 0, 0, nullptr);
  if (section) view_ = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0);
  if (!view_) error = GetLastError();
  // The view keeps the section alive, so both handles can be closed now.
  if (section) CloseHandle(section);
  CloseHandle(file);
  return view_ != nullptr;
}

void* ModuleProcedure(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void ReleaseModule(void* module) {
  FreeLibrary(static_cast<HMODULE>(module));
}

// The module's reference count stays as it was, so the result must not be given to ReleaseModule.
// Null means that the address lies in no loaded module.
void* ModuleOfAddress(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module))
    return nullptr;
  return module;
}

bool ModuleFileName(void* module, std::wstring& path, std::uint32_t& error) {
  path.assign(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(static_cast<HMODULE>(module), path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      error = GetLastError();
      return false;
    }
    // A path that fills the buffer was cut short: try again with room for more.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    // Doubling from 260, the last attempt has room for 33,280 characters.
    if (path.size() >= 32'768) {  // longer than any path the system has
      error = ERROR_INSUFFICIENT_BUFFER;
      return false;
    }
    path.resize(path.size() * 2);
  }
  // The UNC form is tested first, since the shorter prefix matches it too: "\\?\UNC\server\share"
  // becomes "\\server\share", and "\\?\C:\x" becomes "C:\x".
  if (path.starts_with(L"\\\\?\\UNC\\"))
    path = L"\\\\" + path.substr(8);
  else if (path.starts_with(L"\\\\?\\"))
    path.erase(0, 4);
  return true;
}

bool UserLocaleName(std::wstring& name) {
  wchar_t buffer[LOCALE_NAME_MAX_LENGTH] = {};
  if (GetUserDefaultLocaleName(buffer, LOCALE_NAME_MAX_LENGTH) == 0) return false;
  name = buffer;
  return !name.empty();
}

// On failure the list may still hold the entries added before the enumeration stopped. A module
// with no resources at all counts as a failure.
bool ModuleResources(void* module, std::vector<ModuleResource>& resources, std::uint32_t& error) {
  Enumeration e{static_cast<HMODULE>(module), &resources, {}, {}};
  resources.clear();
  if (!EnumResourceTypesW(e.module, AddType, reinterpret_cast<LONG_PTR>(&e)) || e.error != 0) {
    // An error recorded by a callback tells the cause more exactly than the last error, which
    // later calls may have changed.
    error = e.error != 0 ? e.error : GetLastError();
    return false;
  }
  return true;
}

}  // namespace quillon::platform::win32
