#include "quillon/platform/modules.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "quillon/platform/file_system_calls.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/rtl/object.h"

namespace quillon::platform {
namespace {

struct ModuleList {
  std::mutex mutex;
  std::vector<TLibModule*> modules;
  std::map<HMODULE, void*> package_handles;  // what LoadPackage loaded, by module
  std::vector<TModuleUnloadProc> unload_procs;
};

ModuleList& TheList() {
  static ModuleList list;
  return list;
}

// A language name usable as a file-name suffix: the environment must not lead elsewhere.
bool PlainName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  return std::ranges::all_of(s, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// The user's language for messages, as the C library would choose it, without the codeset
// and modifier: "ru_RU" from "ru_RU.UTF-8@euro".
std::string MessagesLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string language(value);
    language = language.substr(0, language.find_first_of(".@"));
    if (language == "C" || language == "POSIX") return "";
    return language;
  }
  return "";
}

void* Symbol(void* handle, const char* name) {
  return CurrentFileSystemCalls().DlSym(handle, name);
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

void EnterModule(TLibModule& module, const void* address_inside, std::span<const uint8_t> resources) {
  Dl_info info{};
  if (CurrentFileSystemCalls().DlAddr(address_inside, &info) != 0) {
    module.Instance = reinterpret_cast<HMODULE>(info.dli_fbase);
    module.FileName = info.dli_fname ? info.dli_fname : "";
  }
  if (!resources.empty()) {
    std::optional<TResourceImage> image = TResourceImage::Parse(resources);
    if (image) module.Resources = std::make_unique<TResourceImage>(std::move(*image));
  }
  if (!module.FileName.empty()) {
    TLanguageModule language = LoadLanguageModule(module.FileName);
    module.Language = std::move(language.Resources);
    module.LanguageFileName = std::move(language.FileName);
  }
  ModuleList& list = TheList();
  std::lock_guard lock(list.mutex);
  list.modules.push_back(&module);
}

void LeaveModule(TLibModule& module) {
  {
    ModuleList& list = TheList();
    std::lock_guard lock(list.mutex);
    std::erase(list.modules, &module);
  }
  module.Resources.reset();
  module.Language.reset();
}

std::vector<const TLibModule*> LibModules() {
  ModuleList& list = TheList();
  std::lock_guard lock(list.mutex);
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
  Dl_info info{};
  if (CurrentFileSystemCalls().DlAddr(address, &info) == 0) return 0;
  return reinterpret_cast<HMODULE>(info.dli_fbase);
}

HMODULE LoadPackage(const std::string& path) {
  FileSystemCalls& os = CurrentFileSystemCalls();
  void* handle = os.DlOpen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = os.DlError();
    throw rtl::Exception("Can't load package " + path + ".\n" + (why ? why : "unknown error"));
  }
  void* table = Symbol(handle, kPackageInfoTableExport);
  auto* initialize = reinterpret_cast<TPackageProc>(Symbol(handle, kInitializeExport));
  if (!table || !initialize || !Symbol(handle, kFinalizeExport)) {
    os.DlClose(handle);
    throw rtl::Exception("Can't load package " + path + ".\nIt is not a package (no package entry points)");
  }
  const HMODULE module = FindHInstance(table);
  {
    ModuleList& list = TheList();
    std::lock_guard lock(list.mutex);
    list.package_handles[module] = handle;
  }
  try {
    initialize();
  } catch (...) {
    UnloadPackage(module);
    throw;
  }
  return module;
}

void UnloadPackage(HMODULE module) {
  void* handle = HandleOf(module);
  if (!handle) return;
  if (auto* finalize = reinterpret_cast<TPackageProc>(Symbol(handle, kFinalizeExport))) finalize();
  std::vector<TModuleUnloadProc> procs;
  {
    ModuleList& list = TheList();
    std::lock_guard lock(list.mutex);
    procs = list.unload_procs;
  }
  for (TModuleUnloadProc proc : procs) proc(module);
  rtl::UnregisterClassesIf([module](const rtl::TClass& cls) { return FindHInstance(&cls) == module; });
  {
    ModuleList& list = TheList();
    std::lock_guard lock(list.mutex);
    list.package_handles.erase(module);
  }
  CurrentFileSystemCalls().DlClose(handle);
}

const TPackageInfoTable* GetPackageInfoTable(HMODULE module) {
  void* handle = HandleOf(module);
  auto* get =
      handle ? reinterpret_cast<TGetPackageInfoTable>(Symbol(handle, kPackageInfoTableExport)) : nullptr;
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
  if (std::ranges::find(list.unload_procs, proc) == list.unload_procs.end())
    list.unload_procs.push_back(proc);
}

void RemoveModuleUnloadProc(TModuleUnloadProc proc) {
  ModuleList& list = TheList();
  std::lock_guard lock(list.mutex);
  std::erase(list.unload_procs, proc);
}

}  // namespace quillon::platform
