// What the module list (modules.cpp) asks of the system's loader, one definition per system
// (platform/backend/<system>/module_loader.cpp). A handle is the loader's own (dlopen's, or a
// Windows module handle); an HMODULE is the address the module was loaded at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quillon/platform/modules.h"

namespace quillon::platform {

// Loads the module file at `path` and runs its start-up code; null when the system cannot,
// with its reason (in its own words) in `why`.
void* SystemLoadModule(const std::string& path, std::string& why);
// The address of what the loaded module exports as `name`, or null.
void* SystemModuleSymbol(void* handle, const char* name);
// Lets the system unload the module (once nothing else holds it).
void SystemFreeModule(void* handle);
// The load address of the module that holds `address`, and its file when `file` is given;
// false when no module holds it.
bool SystemModuleOf(const void* address, HMODULE& module, std::string* file);
// The user's language where the environment names none, as a language module's suffix
// ("ru_RU"): none on Linux (the C library's default locale is "C"), the user's own locale on
// Windows, where no one sets LANG.
std::string SystemUserLanguage();
// The resource image of a loaded module whose resources the system keeps in the module
// itself (a DLL's own resources); nothing on a system whose modules carry none of their own.
std::optional<std::vector<uint8_t>> SystemOwnResources(HMODULE module);

}  // namespace quillon::platform
