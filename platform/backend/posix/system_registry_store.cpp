/*
 * Keeps one Linux registry store per process, its folders taken from the environment at first use.
 */
#include "registry/system_registry_store.h"

#include "quillon/platform/linux_registry_store.h"

namespace quillon::platform {

RegistryStore& SystemRegistryStore() {
  static LinuxRegistryStore linux_store(LinuxRegistryFolders::FromEnvironment());
  return linux_store;
}

}  // namespace quillon::platform
