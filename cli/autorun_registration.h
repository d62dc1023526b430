// What the autorun command does on every system, over the system's registry store: the
// look-up of a name in both hives and both keys, and a registration made or removed through
// the auto-run component, with the old one put back when the new one is refused.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "quillon/platform/registry_store.h"

namespace quillon::cli {

// The key path (below the hive) of Run, or of RunServices.
std::string AutorunKeyPath(bool service);

// Prints every place where NAME is registered, one line each ("current user", key, data,
// separated by tabs), or "not registered"; a value of another type is reported with
// `describe(hive, key)` naming where it is. Returns 0 when NAME was found, else 1.
int PrintRegistrations(std::string_view command, const platform::RegistryStore& store,
                       const std::string& name,
                       const std::function<std::string(platform::HKEY, const std::string& key)>& describe);

// Registers `command_line` under NAME (or, when it is empty, removes NAME) for the machine or
// the current user, under Run or RunServices, as the component does it over `store`.
// Reports what fails; returns the exit status (0 or 1).
int ChangeRegistration(std::string_view command, platform::RegistryStore& store, const std::string& name,
                       bool machine, bool service, const std::string& command_line);

}  // namespace quillon::cli
