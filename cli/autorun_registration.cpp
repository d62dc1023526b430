#include "autorun_registration.h"

#include <cstdio>
#include <optional>

#include "messages.h"
#include "quillon/auto_runner.h"
#include "quillon/platform/executable.h"
#include "reporting_registry_store.h"

namespace quillon::cli {

namespace {

using platform::HKEY;
using platform::HKEY_CURRENT_USER;
using platform::HKEY_LOCAL_MACHINE;

const char* Who(HKEY hive) {
  return hive == HKEY_CURRENT_USER ? "current user" : "machine";
}

// A runner for NAME under the key and hive asked for, restored as a stored form would restore
// it (which looks NAME up), then at run time.
void Restore(TAutoRunner& runner, const std::string& name, bool machine, bool service) {
  runner.SetStateFlag(rtl::TComponentStateFlag::csLoading, true);
  runner.SetLocation(machine ? TLocation::LocalMachine : TLocation::CurrentUser);
  runner.SetAutoRunAs(service ? TAutoRun::RunServices : TAutoRun::Run);
  runner.SetAppName(name);
  runner.Loaded();
}

}  // namespace

std::string AutorunKeyPath(bool service) {
  return std::string("Software\\Microsoft\\Windows\\CurrentVersion\\") + (service ? "RunServices" : "Run");
}

int PrintRegistrations(std::string_view command, const platform::RegistryStore& store,
                       const std::string& name,
                       const std::function<std::string(HKEY, const std::string& key)>& describe) {
  // The look-up the component makes while a form is restored, for each key in turn.
  bool found = false;
  for (const bool service : {false, true}) {
    const char* key = service ? "RunServices" : "Run";
    for (const HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      try {
        const std::optional<platform::TRegValue> value = store.ReadValue(hive, AutorunKeyPath(service), name);
        if (!value) continue;
        if (value->Type != platform::TRegDataType::rdString) {
          Report(command, std::string(Who(hive)) + ", " + key + ": " +
                              describe(hive, AutorunKeyPath(service)) + " does not start a program");
        } else if (!value->Data.empty()) {
          std::printf("%s\t%s\t%s\n", Who(hive), key, value->Data.c_str());
          found = true;
        }
      } catch (const platform::ERegistryException& e) {
        Report(command, std::string(Who(hive)) + ", " + key + ": " + Lowered(e.Message()));
      }
    }
  }
  if (!found) std::printf("not registered\n");
  return found ? 0 : 1;
}

int ChangeRegistration(std::string_view command, platform::RegistryStore& system_store,
                       const std::string& name, bool machine, bool service, const std::string& command_line) {
  ReportingRegistryStore store(system_store);
  platform::ScopedRegistryStore scoped_store(store);
  const HKEY hive = machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const std::string key = AutorunKeyPath(service);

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
    Report(command, why.empty() ? what : what + ": " + why);
    return 1;
  };
  if (command_line.empty()) {
    if (!was_registered && !read(hive)) {
      Report(command, "'" + name + "' is not registered for the " + (machine ? "machine" : "current user"));
      return 1;
    }
    runner.SetAutoRun(false);
    return read(hive) ? fail("cannot remove '" + name + "'") : 0;
  }
  // The component registers the path of the program running it; here that is the command.
  platform::SetExecutablePath(command_line);
  if (was_registered) runner.SetAutoRun(false);  // so that the new command line replaces the old
  runner.SetLocation(machine ? TLocation::LocalMachine : TLocation::CurrentUser);
  runner.SetAutoRunAs(service ? TAutoRun::RunServices : TAutoRun::Run);
  runner.SetAutoRun(true);
  platform::SetExecutablePath(std::nullopt);
  const std::optional<platform::TRegValue> value = read(hive);
  if (!value || value->Data != command_line) return fail("cannot register '" + name + "'");
  return 0;
}

}  // namespace quillon::cli
