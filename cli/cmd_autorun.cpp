// quillon autorun status NAME: where an application is registered to start automatically.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "commands.h"
#include "messages.h"
#include "quillon/platform/linux_registry_store.h"

namespace quillon::cli {

namespace {

constexpr Option kStatusOptions[] = {
    {"system-unit-dir", "DIR", "where the machine's systemd units are (default /etc/systemd/system)"},
};

constexpr CommandSpec kStatus{
    .name = "autorun status",
    .synopsis = "[--system-unit-dir DIR] NAME",
    .description =
        "Prints every place where the value NAME is registered to start automatically, one line\n"
        "each: who it starts for (current user or machine), the key (Run or RunServices) and\n"
        "the program it runs, separated by tabs. Within each key the first line is the one the\n"
        "auto-run component finds: the current user's before the machine's.\n"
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

int RunStatus(Args raw_args) {
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(kStatus, raw_args, args)) return *done;
  if (args.Positionals().size() != 1) return UsageError(kStatus, "expected one NAME");
  platform::LinuxRegistryFolders folders = platform::LinuxRegistryFolders::FromEnvironment();
  if (const std::optional<std::string_view> dir = args.Value("system-unit-dir"))
    folders.MachineUnits = std::string(*dir);
  const std::string name(args.Positionals()[0]);
  platform::LinuxRegistryStore store(folders);
  constexpr std::string_view kBase = "Software\\Microsoft\\Windows\\CurrentVersion\\";
  try {
    store.ValuePath(platform::HKEY_CURRENT_USER, std::string(kBase) + "Run", name);
  } catch (const platform::ERegistryException& e) {
    return UsageError(kStatus, Lowered(e.Message()));
  }

  // The look-up the component makes while a form is restored, for each key in turn.
  bool found = false;
  for (const char* key : {"Run", "RunServices"}) {
    const std::string path = std::string(kBase) + key;
    for (const platform::HKEY hive : {platform::HKEY_CURRENT_USER, platform::HKEY_LOCAL_MACHINE}) {
      const char* who = hive == platform::HKEY_CURRENT_USER ? "current user" : "machine";
      try {
        const std::optional<platform::TRegValue> value = store.ReadValue(hive, path, name);
        if (!value) continue;
        if (value->Type != platform::TRegDataType::rdString) {
          Report("autorun", std::string(who) + ", " + key + ": " +
                                store.ValuePath(hive, path, name).value_or("") + " does not start a program");
        } else if (!value->Data.empty()) {
          std::printf("%s\t%s\t%s\n", who, key, value->Data.c_str());
          found = true;
        }
      } catch (const platform::ERegistryException& e) {
        Report("autorun", std::string(who) + ", " + key + ": " + Lowered(e.Message()));
      }
    }
  }
  return found ? 0 : 1;
}

constexpr Subcommand kSubcommands[] = {
    {&kStatus, "show where an application is registered to start automatically", RunStatus},
};

}  // namespace

int RunAutorun(Args args) {
  return RunSubcommand("autorun", kSubcommands, args);
}

}  // namespace quillon::cli
