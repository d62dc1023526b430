/*
 * Holds the registry store in use in one replaceable slot that starts out on the system store.
 */
#include "quillon/platform/registry_store.h"

#include "system_registry_store.h"

namespace quillon::platform {

namespace {

// Constant initialization makes the slot usable from other files' static initializers.
constinit ReplaceableService<RegistryStore> installed_registry_store{&SystemRegistryStore};

}  // namespace

RegistryStore& CurrentRegistryStore() {
  return installed_registry_store.Current();
}

RegistryStore* InstallRegistryStore(RegistryStore* service) {
  return installed_registry_store.Install(service);
}

}  // namespace quillon::platform
