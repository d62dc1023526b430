// quillon autorun status NAME: where an application is registered to start automatically.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "commands.h"
#include "quillon/platform/linux_registry_store.h"

namespace quillon::cli {

namespace {

constexpr const char* kUsage =
    "usage: quillon autorun status [--system-unit-dir DIR] NAME\n"
    "\n"
    "Prints every place where the value NAME is registered to start automatically, one line\n"
    "each: who it starts for (current user or machine), the key (Run or RunServices) and\n"
    "the program it runs, separated by tabs. Within each key the first line is the one the\n"
    "auto-run component finds: the current user's before the machine's.\n"
    "\n"
    "  Run          desktop entries in $XDG_CONFIG_HOME/autostart (current user) and in the\n"
    "               first folder of $XDG_CONFIG_DIRS with autostart appended (machine)\n"
    "  RunServices  systemd units in $XDG_CONFIG_HOME/systemd/user (current user) and in\n"
    "               /etc/systemd/system (machine), or in DIR when --system-unit-dir is given\n"
    "\n"
    "Exit status: 0 when the value is registered somewhere, 1 when it is not, 2 for a usage\n"
    "error (a NAME that cannot name a value, such as one holding \"/\").\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int RunAutorun(Args args) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.empty() || args[0] != "status") return Usage();
  platform::LinuxRegistryFolders folders = platform::LinuxRegistryFolders::FromEnvironment();
  std::string name;
  bool have_name = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (args[i] == "--system-unit-dir" && i + 1 < args.size()) {
      folders.MachineUnits = std::string(args[++i]);
    } else if (args[i].starts_with("--system-unit-dir=")) {
      folders.MachineUnits = std::string(args[i].substr(args[i].find('=') + 1));
    } else if (args[i] == "--") {
      if (have_name || i + 2 != args.size()) return Usage();
      name = std::string(args[++i]);
      have_name = true;
    } else if (args[i].starts_with("-") || have_name) {
      return Usage();
    } else {
      name = std::string(args[i]);
      have_name = true;
    }
  }
  if (!have_name) return Usage();

  platform::LinuxRegistryStore store(folders);
  constexpr std::string_view kBase = "Software\\Microsoft\\Windows\\CurrentVersion\\";
  try {
    store.ValuePath(platform::HKEY_CURRENT_USER, std::string(kBase) + "Run", name);
  } catch (const platform::ERegistryException& e) {
    std::fprintf(stderr, "quillon autorun: %s\n", e.Message().c_str());
    return 2;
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
          std::fprintf(stderr, "quillon autorun: %s, %s: %s does not start a program\n", who, key,
                       store.ValuePath(hive, path, name).value_or("").c_str());
        } else if (!value->Data.empty()) {
          std::printf("%s\t%s\t%s\n", who, key, value->Data.c_str());
          found = true;
        }
      } catch (const platform::ERegistryException& e) {
        std::fprintf(stderr, "quillon autorun: %s, %s: %s\n", who, key, e.Message().c_str());
      }
    }
  }
  return found ? 0 : 1;
}

}  // namespace quillon::cli
