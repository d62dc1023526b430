/*
 * Keeps the process's list of modules with their resources, and loads and unloads packages. A
 * module enters the list with its own resources and, where one is found, a translated set for the
 * user's language; a package is also remembered by its load handle, which the later lookups and
 * the unload go through. The shared state sits in one mutex-guarded list, and the lock is released
 * before package code or unload procedures run, so that these may call back in here. Unloading
 * follows a fixed order that ends with freeing the library.
 */
#include "quillon/platform/modules.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <typeinfo>

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/rtl/object.h"
#include "system_modules.h"

namespace quillon::platform {
namespace {

struct ModuleList {
  std::mutex mutex;
  std::vector<TLibModule*> modules;
  std::map<HMODULE, void*> package_handles;  // what LoadPackage loaded, by module
  std::vector<TModuleUnloadProc> unload_procs;
};

// Built at the first call, so a module that registers during static initialization finds the list
// ready whatever the order of the source files.
ModuleList& TheList() {
  static ModuleList list;
  return list;
}

// A language name usable as a file-name suffix: the environment must not lead elsewhere.
bool PlainName(const std::string& s) {
  // Dots and slashes are refused with everything else outside the set, so the suffix cannot name
  // another folder. An empty name, which stands for "no translation", fails here too.
  if (s.empty() || s.size() > 64) return false;
  return std::ranges::all_of(s, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// The user's language for messages, as the C library would choose it, without the codeset
// and modifier: "ru_RU" from "ru_RU.UTF-8@euro"; where no variable names one, the system's
// choice for the user.
std::string MessagesLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable set to the empty string counts as unset, and the next one is asked.
    if (value == nullptr || *value == '\0') continue;
    std::string language(value);
    language = language.substr(0, language.find_first_of(".@"));
    // The C locale asks for untranslated messages: the empty result ends the search without
    // falling back to the system's choice.
    if (language == "C" || language == "POSIX") return "";
    return language;
  }
  return SystemUserLanguage();
}

void* HandleOf(HMODULE module) {
  ModuleList& list = TheList();
  std::lock_guard lock(list.mutex);
  const auto it = list.package_handles.find(module);
  return it == list.package_handles.end() ? nullptr : it->second;
}

}  // namespace

TLanguageModule LoadLanguageModule(const std::string& path) {
  const std::string language = MessagesLanguage();
  if (!PlainName(language)) return {};
  // From most to least specific: for "ru_RU" the suffixes are ".ru_RU" and then ".ru". A candidate
  // that cannot be read or parsed gives way to the next.
  std::vector<std::string> candidates{path + "." + language};
  const std::string part = language.substr(0, language.find('_'));
  if (part != language) candidates.push_back(path + "." + part);
  for (const std::string& candidate : candidates) {
    std::optional<std::vector<uint8_t>> bytes = ReadModuleResources(candidate);
    if (!bytes) continue;
    std::optional<TResourceImage> image = TResourceImage::Parse(std::move(*bytes));
    if (image) return {candidate, std::make_unique<TResourceImage>(std::move(*image))};
  }
  return {};
}

// The list keeps the address of `module`, so the object must stay where it is until LeaveModule.
// Resources handed in take precedence over those found in the module itself.
void EnterModule(TLibModule& module, const void* address_inside, std::span<const uint8_t> resources) {
  if (!SystemModuleOf(address_inside, module.Instance, &module.FileName)) {
    // With no instance and no file name, neither the module's own resources nor a language module
    // is looked for below.
    module.Instance = 0;
    module.FileName.clear();
  }
  std::optional<TResourceImage> image;
  if (!resources.empty()) {
    image = TResourceImage::Parse(resources);
  } else if (module.Instance != 0) {
    if (std::optional<std::vector<uint8_t>> own = SystemOwnResources(module.Instance))
      image = TResourceImage::Parse(std::move(*own));
  }
  if (image) module.Resources = std::make_unique<TResourceImage>(std::move(*image));
  if (!module.FileName.empty()) {
    TLanguageModule language = LoadLanguageModule(module.FileName);
    module.Language = std::move(language.Resources);
    module.LanguageFileName = std::move(language.FileName);
  }
  // Added last, so that other threads find the module in the list with its resources already in
  // place.
  ModuleList& list = TheList();
  std::lock_guard lock(list.mutex);
  list.modules.push_back(&module);
}

void LeaveModule(TLibModule& module) {
  {
    ModuleList& list = TheList();
    std::lock_guard lock(list.mutex);
    // Taken off the list before its resources go, so that a lookup from now on does not find a
    // module half torn down.
    std::erase(list.modules, &module);
  }
  module.Resources.reset();
  module.Language.reset();
}

std::vector<const TLibModule*> LibModules() {
  ModuleList& list = TheList();
  std::lock_guard lock(list.mutex);
  // A copy of the pointers, which the caller can go through without the lock; the modules
  // themselves are not kept alive by it.
  return {list.modules.begin(), list.modules.end()};
}

const TLibModule* FindLibModule(HMODULE module) {
  ModuleList& list = TheList();
  std::lock_guard lock(list.mutex);
  for (const TLibModule* m : list.modules)
    if (m->Instance == module) return m;
  return nullptr;
}

HMODULE FindHInstance(const void* address) {
  HMODULE module = 0;
  return SystemModuleOf(address, module, nullptr) ? module : 0;
}

HMODULE LoadPackage(const std::string& path) {
  std::string why;
  void* handle = SystemLoadModule(path, why);
  if (!handle) throw rtl::Exception("Can't load package " + path + ".\n" + why);
  void* table = SystemModuleSymbol(handle, kPackageInfoTableExport);
  auto* initialize = reinterpret_cast<TPackageProc>(SystemModuleSymbol(handle, kInitializeExport));
  // The finalizer is demanded now, though UnloadPackage looks it up again by itself, so that a
  // library without one is refused before any of its initialization runs.
  if (!table || !initialize || !SystemModuleSymbol(handle, kFinalizeExport)) {
    SystemFreeModule(handle);
    throw rtl::Exception("Can't load package " + path + ".\nIt is not a package (no package entry points)");
  }
  const HMODULE module = FindHInstance(table);
  {
    ModuleList& list = TheList();
    std::lock_guard lock(list.mutex);
    // Recorded before the initializer runs: UnloadPackage finds the handle here, also when it has
    // to undo a failed initialization.
    list.package_handles[module] = handle;
  }
  // An exception whose class is the package's own (on Windows even the C++ library's classes
  // are, each module carrying its own copy) cannot outlive the package: it is done with before
  // the package is unloaded, and its message goes on in one of the framework's.
  bool failed = false;
  std::exception_ptr foreign;
  std::string message;
  try {
    initialize();
  } catch (const std::exception& e) {
    failed = true;
    // The type_info object lies in the module that defines the class, so its address tells whose
    // exception this is. One from elsewhere is kept whole and rethrown with its type; of the
    // package's own only the text is kept.
    if (FindHInstance(&typeid(e)) != module)
      foreign = std::current_exception();
    else
      message = e.what();
  } catch (...) {
    failed = true;
    message = "Can't load package " + path + ".\nIts initialization failed";
  }
  if (failed) {
    // Outside the handlers, where the package's exception object has been destroyed. The package's
    // finalizer runs here even though its initializer did not complete.
    UnloadPackage(module);
    if (foreign) std::rethrow_exception(foreign);
    throw rtl::Exception(std::move(message));
  }
  return module;
}

void UnloadPackage(HMODULE module) {
  void* handle = HandleOf(module);
  // A module that LoadPackage did not load, or that is already unloaded, is left alone.
  if (!handle) return;
  if (auto* finalize = reinterpret_cast<TPackageProc>(SystemModuleSymbol(handle, kFinalizeExport)))
    finalize();
  std::vector<TModuleUnloadProc> procs;
  {
    ModuleList& list = TheList();
    std::lock_guard lock(list.mutex);
    // The procedures are called from a copy without the lock, so one of them may remove itself;
    // taking the mutex again on this thread would not be allowed.
    procs = list.unload_procs;
  }
  for (TModuleUnloadProc proc : procs) proc(module);
  // Class objects inside the package must leave the registry while its memory is still mapped;
  // afterwards the registry would point at nothing.
  rtl::UnregisterClassesIf([module](const rtl::TClass& cls) { return FindHInstance(&cls) == module; });
  {
    ModuleList& list = TheList();
    std::lock_guard lock(list.mutex);
    // Forgotten before the library is freed, so that HandleOf does not hand out a handle that is
    // no longer valid.
    list.package_handles.erase(module);
  }
  SystemFreeModule(handle);
}

// Null for a module that did not come through LoadPackage. The table belongs to the package and
// must not be used after its unload.
const TPackageInfoTable* GetPackageInfoTable(HMODULE module) {
  void* handle = HandleOf(module);
  auto* get =
      handle ? reinterpret_cast<TGetPackageInfoTable>(SystemModuleSymbol(handle, kPackageInfoTableExport))
             : nullptr;
  return get ? get() : nullptr;
}

TPackageProc FindUnitRegister(HMODULE module, const std::string& unit_name) {
  const TPackageInfoTable* table = GetPackageInfoTable(module);
  if (!table) return nullptr;
  for (int32_t i = 0; i < table->UnitCount; ++i)
    if (rtl::SameText(table->UnitInfo[i].Name, unit_name)) return table->UnitInfo[i].Register;
  return nullptr;
}

void AddModuleUnloadProc(TModuleUnloadProc proc) {
  ModuleList& list = TheList();
  std::lock_guard lock(list.mutex);
  // Adding a procedure twice still gets it called once per unload; the calls go in the order of
  // adding.
  if (std::ranges::find(list.unload_procs, proc) == list.unload_procs.end())
    list.unload_procs.push_back(proc);
}

void RemoveModuleUnloadProc(TModuleUnloadProc proc) {
  ModuleList& list = TheList();
  std::lock_guard lock(list.mutex);
  std::erase(list.unload_procs, proc);
}

}  // namespace quillon::platform
