/*
 * Maps module loading straight onto dlopen, dlsym and dlclose, with the dlopen handle serving as
 * the module.
 */
#include "support/module_files.h"

#include <dlfcn.h>

namespace quillon::test {

void* LoadModuleFile(const std::string& path) {
  // RTLD_NOW makes an unresolved function fail the load here and not at its first call; RTLD_LOCAL
  // keeps the module's symbols from resolving those of modules loaded later.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* ModuleExport(void* module, const char* name) {
  return dlsym(module, name);
}

void UnloadModuleFile(void* module) {
  dlclose(module);
}

}  // namespace quillon::test
