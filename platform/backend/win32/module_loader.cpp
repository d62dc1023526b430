// The module list's loader on Windows: LoadLibraryExW and its neighbours. A package's
// resources are the DLL's own (RCDATA, BITMAP, ICON, VERSION, as the framework's packages
// carry them), read into the pack's .res image; a file read for them is mapped as an image
// resource, so none of its code runs.
#include <algorithm>
#include <string>

#include "module_calls.h"
#include "quillon/platform/resource_image.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/path_syntax.h"
#include "quillon/rtl/wide_text.h"
#include "system_modules.h"

namespace quillon::platform {
namespace {

// The system's text for `error`, the file's name where the text has a place for it ("%1 is
// not a valid Win32 application.").
std::string Reason(std::uint32_t error, const std::string& path) {
  std::string text = rtl::SysErrorMessage(static_cast<int>(error));
  if (const size_t at = text.find("%1"); at != std::string::npos)
    text.replace(at, 2, path.substr(rtl::FilePathLength(path)));
  return text;
}

TResId IdOf(const win32::ResourceKey& key) {
  if (key.IsNumber) return key.Number;
  return TResId(rtl::Utf8FromWide(key.Text));
}

std::optional<std::vector<uint8_t>> ImageOf(void* module, const std::string& path, std::string& why) {
  std::vector<win32::ModuleResource> resources;
  std::uint32_t error = 0;
  if (!win32::ModuleResources(module, resources, error)) {
    why = Reason(error, path);
    return std::nullopt;
  }
  TResourceWriter image;
  for (const win32::ModuleResource& r : resources)
    image.Add(IdOf(r.Type), IdOf(r.Name), r.Language, {static_cast<const uint8_t*>(r.Data), r.Size});
  return image.Bytes();
}

}  // namespace

void* SystemLoadModule(const std::string& path, std::string& why) {
  std::wstring wide;
  if (!rtl::WideFromUtf8(path, wide)) {
    why = "The file name is no valid UTF-8 text";
    return nullptr;
  }
  std::uint32_t error = 0;
  void* module = win32::LoadModuleFile(wide, error);
  if (!module) why = Reason(error, path);
  return module;
}

void* SystemModuleSymbol(void* handle, const char* name) {
  return win32::ModuleProcedure(handle, name);
}

void SystemFreeModule(void* handle) {
  win32::ReleaseModule(handle);
}

bool SystemModuleOf(const void* address, HMODULE& module, std::string* file) {
  void* found = win32::ModuleOfAddress(address);
  if (!found) return false;
  module = reinterpret_cast<HMODULE>(found);
  if (file) {
    std::wstring path;
    std::uint32_t error = 0;
    *file = win32::ModuleFileName(found, path, error) ? rtl::Utf8FromWide(path) : "";
  }
  return true;
}

std::string SystemUserLanguage() {
  std::wstring name;
  if (!win32::UserLocaleName(name)) return {};
  std::string language = rtl::Utf8FromWide(name);
  std::replace(language.begin(), language.end(), '-', '_');
  return language;
}

std::optional<std::vector<uint8_t>> SystemOwnResources(HMODULE module) {
  std::string why;
  return ImageOf(reinterpret_cast<void*>(module), {}, why);
}

std::optional<std::vector<uint8_t>> ReadModuleResources(const std::string& path, std::string* error) {
  std::string why;
  std::optional<std::vector<uint8_t>> image;
  std::wstring wide;
  if (!rtl::WideFromUtf8(path, wide)) {
    why = "The file name is no valid UTF-8 text";
  } else {
    std::uint32_t code = 0;
    win32::ResourceFile file;
    if (file.Open(wide, code))
      image = ImageOf(file.Module(), path, why);
    else
      why = Reason(code, path);
  }
  if (!image && error) *error = path + ": " + why;
  return image;
}

}  // namespace quillon::platform
