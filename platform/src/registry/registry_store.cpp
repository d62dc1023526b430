#include "quillon/platform/registry_store.h"

#include "quillon/platform/linux_registry_store.h"

namespace quillon::platform {

namespace {

RegistryStore& BuiltInRegistryStore() {
  // Made at first use, so a program that installs its own store never reads the environment.
  static LinuxRegistryStore linux_store(LinuxRegistryFolders::FromEnvironment());
  return linux_store;
}

constinit ReplaceableService<RegistryStore> installed_registry_store{&BuiltInRegistryStore};

}  // namespace

RegistryStore& CurrentRegistryStore() {
  return installed_registry_store.Current();
}

RegistryStore* InstallRegistryStore(RegistryStore* service) {
  return installed_registry_store.Install(service);
}

}  // namespace quillon::platform
