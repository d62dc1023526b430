#include "quillon/platform/registry_store.h"

#include "quillon/platform/linux_registry_store.h"

namespace quillon::platform {

namespace {
RegistryStore* installed = nullptr;
}  // namespace

RegistryStore& DefaultRegistryStore() {
  if (installed) return *installed;
  // Made at first use, so a program that installs its own store never reads the environment.
  static LinuxRegistryStore linux_store(LinuxRegistryFolders::FromEnvironment());
  return linux_store;
}

RegistryStore* SetDefaultRegistryStore(RegistryStore* store) {
  RegistryStore* previous = installed;
  installed = store;
  return previous;
}

}  // namespace quillon::platform
