// The system's own loading of a module file, below the framework's LoadPackage (dlopen, or
// LoadLibraryExW on Windows): what a test uses to see what a package does when the system alone
// loads and unloads it.
#pragma once

#include <string>

namespace quillon::test {

// The loaded module, or null when the system cannot load it.
void* LoadModuleFile(const std::string& path);
// The address of what the module exports as `name`, or null.
void* ModuleExport(void* module, const char* name);
void UnloadModuleFile(void* module);

}  // namespace quillon::test
