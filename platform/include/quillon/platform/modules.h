// The framework's list of loaded modules (the program and the packages it loaded), and the
// loading and unloading of packages.
//
// A package enters itself in the list when the system loads it (a static object of its own
// calls EnterModule) and leaves it when the system unloads it. LoadPackage loads one and runs
// its Initialize; UnloadPackage runs its Finalize, then every module-unload procedure (which
// forget what the package registered: its classes, palette entries and property editors),
// then lets the system unload it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "quillon/platform/resource_image.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

// A module: the address the system loaded it at, as on the original platform.
using HMODULE = uintptr_t;

// One entry of the module list.
struct QUILLON_PLATFORM_EXPORT TLibModule {
  HMODULE Instance = 0;
  std::string FileName;
  std::unique_ptr<TResourceImage> Resources;  // the module's own, or none
  std::unique_ptr<TResourceImage> Language;   // its language resource module, when one was found
  std::string LanguageFileName;
};

// Fills `module` for the module that holds `address_inside` (its load address and file),
// reads its resources and the language resource module beside its file, and enters it in
// the list. Its resources are `resources` (a .res image that lives as long as the module) or,
// when that is empty, those the system keeps in the module itself (a Windows DLL's own). Call
// once, from a static object of the module.
QUILLON_PLATFORM_EXPORT void EnterModule(TLibModule& module, const void* address_inside,
                                         std::span<const uint8_t> resources);
// Takes `module` out of the list; its language resources are freed with it.
QUILLON_PLATFORM_EXPORT void LeaveModule(TLibModule& module);

// The modules in the list, in the order they entered it.
QUILLON_PLATFORM_EXPORT std::vector<const TLibModule*> LibModules();
// The entry of `module`, or nullptr; valid while the module stays loaded.
QUILLON_PLATFORM_EXPORT const TLibModule* FindLibModule(HMODULE module);
// The load address of the module (program or library) that holds `address`, or 0.
QUILLON_PLATFORM_EXPORT HMODULE FindHInstance(const void* address);

// The language resource module of the module file `path`: `path` followed by "." and the
// user's language (LC_ALL, else LC_MESSAGES, else LANG, without its ".codeset" and
// "@modifier": "ru_RU"; where none is set, on Windows the user's own locale, "ru-RU" as
// "ru_RU"), else by "." and the language part alone ("ru"). Read as data (no
// code of it runs); a language that is not a plain name (letters, digits, "_", "-") is
// ignored, so the environment cannot point outside the package's folder. Empty when none
// exists or it is not a module with resources.
struct QUILLON_PLATFORM_EXPORT TLanguageModule {
  std::string FileName;
  std::unique_ptr<TResourceImage> Resources;
};
QUILLON_PLATFORM_EXPORT TLanguageModule LoadLanguageModule(const std::string& path);

// The resources of a module file as a .res image, read as data: none of its code runs (a
// shared object's resource section, or a DLL's resources with the file mapped as an image
// resource). Nothing when the file has none or is no module (then `error` says why).
QUILLON_PLATFORM_EXPORT std::optional<std::vector<uint8_t>> ReadModuleResources(const std::string& path,
                                                                                std::string* error = nullptr);

// What each package exports with C linkage under these names.
inline constexpr char kInitializeExport[] = "Initialize";
inline constexpr char kFinalizeExport[] = "Finalize";
inline constexpr char kPackageInfoTableExport[] = "GetPackageInfoTable";

// A unit in a package's table: its name and its procedures (any may be null).
struct QUILLON_PLATFORM_EXPORT TPackageUnitEntry {
  const char* Name;
  void (*Init)();
  void (*FInit)();
  void (*Register)();
};
struct QUILLON_PLATFORM_EXPORT TPackageInfoTable {
  int32_t UnitCount;
  const TPackageUnitEntry* UnitInfo;
};
using TPackageProc = void (*)();
using TGetPackageInfoTable = const TPackageInfoTable* (*)();

// Loads the package at `path` and runs its Initialize; returns its module. Fails with
// rtl::Exception naming the file and the loader's reason, or when it exports no package
// entry points (then it is unloaded again). A path with a folder is the file itself; a bare
// name is looked for where the system keeps modules, never in the current folder. When
// Initialize fails the package is unloaded and its exception goes on to the caller; one whose
// class is the package's own (whose code goes with it) goes on as an rtl::Exception with its
// message.
QUILLON_PLATFORM_EXPORT HMODULE LoadPackage(const std::string& path);
// Runs the package's Finalize and the module-unload procedures, then unloads it. Unknown
// modules are ignored.
QUILLON_PLATFORM_EXPORT void UnloadPackage(HMODULE module);
// The unit table of a loaded package, or nullptr.
QUILLON_PLATFORM_EXPORT const TPackageInfoTable* GetPackageInfoTable(HMODULE module);
// The Register procedure of the unit `unit_name` (letter case ignored) in a loaded package.
QUILLON_PLATFORM_EXPORT TPackageProc FindUnitRegister(HMODULE module, const std::string& unit_name);

// Called with each module that UnloadPackage is about to unload, in the order added.
using TModuleUnloadProc = void (*)(HMODULE module);
QUILLON_PLATFORM_EXPORT void AddModuleUnloadProc(TModuleUnloadProc proc);
QUILLON_PLATFORM_EXPORT void RemoveModuleUnloadProc(TModuleUnloadProc proc);

}  // namespace quillon::platform
