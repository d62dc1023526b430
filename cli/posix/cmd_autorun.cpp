// quillon autorun status|enable|disable: where an application is registered to start
// automatically, and registering it through TAutoRunner.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autorun_registration.h"
#include "commands.h"
#include "messages.h"
#include "quillon/platform/linux_registry_store.h"
#include "quillon/platform/run_command_line.h"

namespace quillon::cli {

namespace {

using platform::HKEY;
using platform::HKEY_CURRENT_USER;

constexpr Option kUnitDirOption{"system-unit-dir", "DIR",
                                "where the machine's systemd units are (default /etc/systemd/system)"};
// Status looks in every place for NAME, so it has no flag to choose the machine or a service; only
// the folder of the machine's units can be moved.
constexpr Option kStatusOptions[] = {kUnitDirOption};
constexpr Option kChangeOptions[] = {
    {"machine", "", "for every user of the machine (root only), not the current user"},
    {"service", "",
     "as a systemd service started at boot (with --machine), not a\n"
     "desktop entry started at login"},
    kUnitDirOption,
};

constexpr CommandSpec kStatus{
    .name = "autorun status",
    .synopsis = "[--system-unit-dir DIR] NAME",
    .description =
        "Prints every place where the value NAME is registered to start automatically, one line\n"
        "each: who it starts for (current user or machine), the key (Run or RunServices) and\n"
        "the command line it runs, separated by tabs; \"not registered\" when there is none.\n"
        "Within each key the first line is the one the auto-run component finds: the current\n"
        "user's before the machine's.\n"
        "\n"
        "  Run          desktop entries in $XDG_CONFIG_HOME/autostart (current user) and in the\n"
        "               first folder of $XDG_CONFIG_DIRS with autostart appended (machine)\n"
        "  RunServices  systemd units in $XDG_CONFIG_HOME/systemd/user (current user) and in\n"
        "               /etc/systemd/system (machine), or in DIR when --system-unit-dir is given\n",
    .options = kStatusOptions,
    .notes =
        "Exit status: 0 when the value is registered somewhere, 1 when it is not, 2 for a usage\n"
        "error (a NAME that cannot name a value, such as one holding \"/\").\n",
};

constexpr CommandSpec kEnable{
    .name = "autorun enable",
    .synopsis = "[--machine [--service]] [--system-unit-dir DIR] NAME -- PROGRAM [ARGS...]",
    .description =
        "Registers PROGRAM with its ARGS under the value NAME, as the auto-run component does\n"
        "(any registration of NAME under the same key is replaced): for the current user as a\n"
        "desktop entry by default; for the machine with --machine, as a service with --service.\n"
        "A program registered for the machine must belong to root and be writable by root alone,\n"
        "as must every folder on its path. 'quillon autorun status --help' tells where each\n"
        "registration is kept.\n",
    .options = kChangeOptions,
    .notes = "Exit status: 0 when registered, 1 when refused or not written, 2 for a usage error.\n",
};

// Shares its options with enable, and Change applies the same check to both: --service without
// --machine is a usage error here too, whether or not the value is registered.
constexpr CommandSpec kDisable{
    .name = "autorun disable",
    .synopsis = "[--machine [--service]] [--system-unit-dir DIR] NAME",
    .description =
        "Removes the registration NAME, as the auto-run component does: from the current user's\n"
        "and the machine's values of the key (Run, or RunServices with --service).\n",
    .options = kChangeOptions,
    .notes =
        "Exit status: 0 when removed, 1 when it was not registered or cannot be removed,\n"
        "2 for a usage error.\n",
};

// The store over the environment's folders and DIR; nothing (after a usage error) when NAME
// cannot name a value.
struct Setting {
  platform::LinuxRegistryFolders folders;
  std::string name;
};

// Returns nothing when `setting` is ready to use, or the exit status the caller must return at
// once. On that second path `setting` may already be partly filled, so it must not be used.
std::optional<int> ReadSetting(const CommandSpec& spec, const ParsedArgs& args, const std::string& name,
                               Setting& setting) {
  // The environment supplies all the folders first; DIR then replaces only the one for the
  // machine's units. The other way round, the environment would overwrite what the user asked for.
  setting.folders = platform::LinuxRegistryFolders::FromEnvironment();
  if (const std::optional<std::string_view> dir = args.Value("system-unit-dir"))
    setting.folders.MachineUnits = std::string(*dir);
  setting.name = name;
  try {
    // The path itself is thrown away: the call is made for the exception it throws on a name that
    // cannot name a value, such as one holding "/". Checking here turns a bad NAME into a usage
    // error before anything is read or changed.
    platform::LinuxRegistryStore(setting.folders).ValuePath(HKEY_CURRENT_USER, AutorunKeyPath(false), name);
  } catch (const platform::ERegistryException& e) {
    return UsageError(spec, Lowered(e.Message()));
  }
  return std::nullopt;
}

int RunStatus(Args raw_args) {
  ParsedArgs args;
  // A value from the parser is a finished run's exit status; only without one is `args` ready to
  // be read.
  if (const std::optional<int> done = ParseArgs(kStatus, raw_args, args)) return *done;
  if (args.Positionals().size() != 1) return UsageError(kStatus, "expected one NAME");
  Setting setting;
  if (const std::optional<int> done = ReadSetting(kStatus, args, std::string(args.Positionals()[0]), setting))
    return *done;
  const platform::LinuxRegistryStore store(setting.folders);

  // The callback tells the printer where a registration is kept, and a value without a path gives
  // an empty text. It captures `store` and `setting` by reference, so it must not be kept beyond
  // this call.
  return PrintRegistrations(kStatus.name, store, setting.name, [&](HKEY hive, const std::string& key) {
    return store.ValuePath(hive, key, setting.name).value_or("");
  });
}

// Enables or disables NAME; `command` is the command line to register, empty to disable.
int Change(const CommandSpec& spec, const ParsedArgs& args, const std::string& name,
           const std::string& command) {
  const bool machine = args.Has("machine");
  const bool service = args.Has("service");
  // The component keeps services to the machine.
  if (service && !machine)
    return UsageError(spec, "a service starts at boot for the machine: --service needs --machine");
  Setting setting;
  if (const std::optional<int> done = ReadSetting(spec, args, name, setting)) return *done;
  // Unlike the store in RunStatus this one is not const, since the change is written through it.
  // It is made only after the flags and NAME have passed their checks, so a usage error leaves
  // every registration as it was.
  platform::LinuxRegistryStore store(setting.folders);
  return ChangeRegistration(spec.name, store, name, machine, service, command);
}

// The program made a full path when it names a folder: a relative path would mean another file
// once the desktop or systemd starts it elsewhere.
std::string RunCommandLine(std::vector<std::string> command) {
  // `command` must hold at least the program, as its first element is read unchecked. Run from
  // /home/u, "tools/run" becomes "/home/u/tools/run" and "./run" becomes "/home/u/run". A bare
  // "run" has no slash and stays as typed, and so does a path that is already full. The arguments
  // are never touched, even when they look like relative paths.
  if (command[0].find('/') != std::string::npos && command[0].front() != '/')
    command[0] = std::filesystem::absolute(command[0]).lexically_normal().string();
  return platform::JoinRunCommandLine(command);
}

}  // namespace

// Hands out this system's command descriptions and functions as one table. The table is static, so
// the returned reference stays valid for the whole run.
const AutorunSystem& SystemAutorun() {
  static constexpr AutorunSystem kSystem{&kStatus, &kEnable, &kDisable, RunStatus, Change, RunCommandLine};
  return kSystem;
}

}  // namespace quillon::cli
