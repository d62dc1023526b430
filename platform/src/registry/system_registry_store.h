// The registry store of the system the pack is built for (platform/backend/<system>/): made
// at first use, so that a program that installs its own store never reads the environment.
#pragma once

#include "quillon/platform/registry_store.h"

namespace quillon::platform {

RegistryStore& SystemRegistryStore();

}  // namespace quillon::platform
