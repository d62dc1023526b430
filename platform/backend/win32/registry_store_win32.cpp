/*
 * Holds the registry store in use: the Win32 one until another is installed.
 */
#include "quillon/platform/registry_store.h"
#include "quillon/platform/win32_registry_store.h"

namespace quillon::platform {

namespace {

RegistryStore& BuiltInRegistryStore() {
  static Win32RegistryStore system_store;
  return system_store;
}

// constinit makes the slot ready before any dynamic initializer runs.
constinit ReplaceableService<RegistryStore> installed_registry_store{&BuiltInRegistryStore};

}  // namespace

RegistryStore& CurrentRegistryStore() {
  return installed_registry_store.Current();
}

RegistryStore* InstallRegistryStore(RegistryStore* service) {
  return installed_registry_store.Install(service);
}

}  // namespace quillon::platform
