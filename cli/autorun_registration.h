// What the autorun command does on every system, over the system's registry store: the
// look-up of a name in both hives and both keys, and a registration made or removed through
// the auto-run component, with the old one put back when the new one is refused.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <vector>

#include "option_parser.h"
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

// What the autorun command leaves to its system (cli/<system>/cmd_autorun.cpp): the help of its
// subcommands, the status look-up, the checks and the store of a change, and the command line
// that starts a program there.
struct AutorunSystem {
  const CommandSpec* status;
  const CommandSpec* enable;
  const CommandSpec* disable;
  int (*run_status)(Args args);
  // Registers `command_line` under NAME (empty: removes it) after the system's checks of the
  // options and of NAME; returns the exit status.
  int (*change)(const CommandSpec& spec, const ParsedArgs& args, const std::string& name,
                const std::string& command_line);
  // The command line that starts `command` (program, then arguments, none empty).
  std::string (*command_line)(std::vector<std::string> command);
};
const AutorunSystem& SystemAutorun();

}  // namespace quillon::cli
