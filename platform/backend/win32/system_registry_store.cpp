/*
 * Keeps one registry store for the whole process, built on first call.
 */
#include "registry/system_registry_store.h"

#include "quillon/platform/win32_registry_store.h"

namespace quillon::platform {

RegistryStore& SystemRegistryStore() {
  static Win32RegistryStore system_store;
  return system_store;
}

}  // namespace quillon::platform
