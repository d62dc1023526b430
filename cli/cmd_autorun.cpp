// quillon autorun status|enable|disable: where an application is registered to start
// automatically, and registering it through TAutoRunner.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "commands.h"
#include "messages.h"
#include "quillon/auto_runner.h"
#include "quillon/platform/executable.h"
#include "quillon/platform/linux_registry_store.h"
#include "quillon/platform/run_command_line.h"

namespace quillon::cli {

namespace {

using platform::HKEY;
using platform::HKEY_CURRENT_USER;
using platform::HKEY_LOCAL_MACHINE;

constexpr std::string_view kKeyBase = "Software\\Microsoft\\Windows\\CurrentVersion\\";

constexpr Option kUnitDirOption{"system-unit-dir", "DIR",
                                "where the machine's systemd units are (default /etc/systemd/system)"};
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

std::string KeyPath(bool service) {
  return std::string(kKeyBase) + (service ? "RunServices" : "Run");
}

const char* Who(HKEY hive) {
  return hive == HKEY_CURRENT_USER ? "current user" : "machine";
}

// The store over the environment's folders and DIR; nothing (after a usage error) when NAME
// cannot name a value.
struct Setting {
  platform::LinuxRegistryFolders folders;
  std::string name;
};

std::optional<int> ReadSetting(const CommandSpec& spec, const ParsedArgs& args, const std::string& name,
                               Setting& setting) {
  setting.folders = platform::LinuxRegistryFolders::FromEnvironment();
  if (const std::optional<std::string_view> dir = args.Value("system-unit-dir"))
    setting.folders.MachineUnits = std::string(*dir);
  setting.name = name;
  try {
    platform::LinuxRegistryStore(setting.folders).ValuePath(HKEY_CURRENT_USER, KeyPath(false), name);
  } catch (const platform::ERegistryException& e) {
    return UsageError(spec, Lowered(e.Message()));
  }
  return std::nullopt;
}

int RunStatus(Args raw_args) {
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(kStatus, raw_args, args)) return *done;
  if (args.Positionals().size() != 1) return UsageError(kStatus, "expected one NAME");
  Setting setting;
  if (const std::optional<int> done = ReadSetting(kStatus, args, std::string(args.Positionals()[0]), setting))
    return *done;
  const platform::LinuxRegistryStore store(setting.folders);
  const std::string& name = setting.name;

  // The look-up the component makes while a form is restored, for each key in turn.
  bool found = false;
  for (const bool service : {false, true}) {
    const char* key = service ? "RunServices" : "Run";
    for (const HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      try {
        const std::optional<platform::TRegValue> value = store.ReadValue(hive, KeyPath(service), name);
        if (!value) continue;
        if (value->Type != platform::TRegDataType::rdString) {
          Report(kStatus.name, std::string(Who(hive)) + ", " + key + ": " +
                                   store.ValuePath(hive, KeyPath(service), name).value_or("") +
                                   " does not start a program");
        } else if (!value->Data.empty()) {
          std::printf("%s\t%s\t%s\n", Who(hive), key, value->Data.c_str());
          found = true;
        }
      } catch (const platform::ERegistryException& e) {
        Report(kStatus.name, std::string(Who(hive)) + ", " + key + ": " + Lowered(e.Message()));
      }
    }
  }
  if (!found) std::printf("not registered\n");
  return found ? 0 : 1;
}

// The store the component works on while the tool runs it: the Linux store, with the reason
// of the last refusal kept, since the component itself never lets a registry failure out.
class ReportingStore final : public platform::RegistryStore {
 public:
  explicit ReportingStore(const platform::LinuxRegistryFolders& folders) : store_(folders) {}

  const std::string& LastRefusal() const { return refusal_; }
  platform::LinuxRegistryStore& Store() { return store_; }

  bool KeyExists(HKEY root, const std::string& key) const override { return store_.KeyExists(root, key); }
  bool CreateKey(HKEY root, const std::string& key) override { return store_.CreateKey(root, key); }
  std::optional<platform::TRegValue> ReadValue(HKEY root, const std::string& key,
                                               const std::string& name) const override {
    return Kept([&] { return store_.ReadValue(root, key, name); });
  }
  void WriteString(HKEY root, const std::string& key, const std::string& name,
                   const std::string& data) override {
    Kept([&] {
      store_.WriteString(root, key, name, data);
      return 0;
    });
  }
  bool DeleteValue(HKEY root, const std::string& key, const std::string& name) override {
    return Kept([&] { return store_.DeleteValue(root, key, name); });
  }

 private:
  template <typename Call>
  std::invoke_result_t<Call> Kept(Call call) const {
    try {
      return call();
    } catch (const platform::ERegistryException& e) {
      refusal_ = Lowered(e.Message());
      throw;
    }
  }

  platform::LinuxRegistryStore store_;
  mutable std::string refusal_;
};

// A runner for NAME under the key and hive asked for, restored as a stored form would restore
// it (which looks NAME up), then at run time.
void Restore(TAutoRunner& runner, const std::string& name, bool machine, bool service) {
  runner.SetStateFlag(rtl::TComponentStateFlag::csLoading, true);
  runner.SetLocation(machine ? TLocation::LocalMachine : TLocation::CurrentUser);
  runner.SetAutoRunAs(service ? TAutoRun::RunServices : TAutoRun::Run);
  runner.SetAppName(name);
  runner.Loaded();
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
  ReportingStore store(setting.folders);
  platform::ScopedRegistryStore scoped_store(store);
  const HKEY hive = machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const std::string key = KeyPath(service);

  TAutoRunner runner(nullptr);
  Restore(runner, name, machine, service);
  const bool was_registered = runner.AutoRun();
  const auto read = [&](HKEY where) {
    try {
      return store.Store().ReadValue(where, key, name);
    } catch (const platform::ERegistryException&) {
      return std::optional<platform::TRegValue>();
    }
  };
  // The component removes NAME from both hives before it writes the new value; should that
  // write be refused, what was there is put back.
  const std::optional<platform::TRegValue> before[] = {read(HKEY_CURRENT_USER), read(HKEY_LOCAL_MACHINE)};
  const auto fail = [&](const std::string& what) {
    const std::string why = store.LastRefusal();
    for (const HKEY where : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      const std::optional<platform::TRegValue>& old = before[where == HKEY_CURRENT_USER ? 0 : 1];
      if (old && old->Type == platform::TRegDataType::rdString && !read(where)) try {
          store.Store().WriteString(where, key, name, old->Data);
        } catch (const platform::ERegistryException&) {
        }
    }
    Report(spec.name, why.empty() ? what : what + ": " + why);
    return 1;
  };
  if (command.empty()) {
    if (!was_registered && !read(hive)) {
      Report(spec.name, "'" + name + "' is not registered for the " + (machine ? "machine" : "current user"));
      return 1;
    }
    runner.SetAutoRun(false);
    return read(hive) ? fail("cannot remove '" + name + "'") : 0;
  }
  // The component registers the path of the program running it; here that is the command.
  platform::SetExecutablePath(command);
  if (was_registered) runner.SetAutoRun(false);  // so that the new command line replaces the old
  runner.SetLocation(machine ? TLocation::LocalMachine : TLocation::CurrentUser);
  runner.SetAutoRunAs(service ? TAutoRun::RunServices : TAutoRun::Run);
  runner.SetAutoRun(true);
  platform::SetExecutablePath(std::nullopt);
  const std::optional<platform::TRegValue> value = read(hive);
  if (!value || value->Data != command) return fail("cannot register '" + name + "'");
  return 0;
}

int RunEnable(Args raw_args) {
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(kEnable, raw_args, args)) return *done;
  const std::vector<std::string_view>& words = args.Positionals();
  if (args.PositionalsBeforeDashDash() != 1 || words.size() < 2)
    return UsageError(kEnable, "expected NAME -- PROGRAM [ARGS...]");
  std::vector<std::string> command(words.begin() + 1, words.end());
  if (command[0].empty()) return UsageError(kEnable, "an empty PROGRAM names nothing");
  // A relative path would mean another file once the desktop or systemd starts it elsewhere.
  if (command[0].find('/') != std::string::npos && command[0].front() != '/')
    command[0] = std::filesystem::absolute(command[0]).lexically_normal().string();
  return Change(kEnable, args, std::string(words[0]), platform::JoinRunCommandLine(command));
}

int RunDisable(Args raw_args) {
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(kDisable, raw_args, args)) return *done;
  if (args.Positionals().size() != 1) return UsageError(kDisable, "expected one NAME");
  return Change(kDisable, args, std::string(args.Positionals()[0]), "");
}

constexpr Subcommand kSubcommands[] = {
    {&kStatus, "show where an application is registered to start automatically", RunStatus},
    {&kEnable, "register a program to start automatically", RunEnable},
    {&kDisable, "remove such a registration", RunDisable},
};

}  // namespace

int RunAutorun(Args args) {
  return RunSubcommand("autorun", kSubcommands, args);
}

}  // namespace quillon::cli
