// Win32RegistryStore: the registry store over the Windows registry itself.
//
// Every key and value is the system's: <hive>\Software\Microsoft\Windows\CurrentVersion\Run
// is the key that Windows reads at logon, RunServices the one older systems read at boot.
// Names and data are UTF-8 here and UTF-16 in the registry.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "quillon/platform/registry_store.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

// Decides whether a command line may be registered to start for every user of the machine
// (HKEY_LOCAL_MACHINE's Run or RunServices): why not, or nothing when it may.
using MachineProgramCheck = std::function<std::optional<std::string>(const std::string& command_line)>;

// The store's check: the program the command line starts must be named by a full path, and
// it and every folder on that path must belong to the system, the administrators or
// TrustedInstaller and let no other account change them. Otherwise another user could put
// code there that everyone who logs on would run.
QUILLON_PLATFORM_EXPORT std::optional<std::string> CheckAdministratorsOnlyProgram(
    const std::string& command_line);

// A key path, value name or text that holds a NUL or is not UTF-8 is refused
// (ERegistryException): the system would take a NUL as the end of the name, and so act on
// another value. A failed call throws ERegistryException with the system's reason.
class QUILLON_PLATFORM_EXPORT Win32RegistryStore : public RegistryStore {
 public:
  // Over the system's hives. With a `sandbox` path, both hives are kept below
  // HKEY_CURRENT_USER\<sandbox> instead (in the keys "HKEY_CURRENT_USER" and
  // "HKEY_LOCAL_MACHINE" there, made at once), so that a test never touches the real keys.
  // `check` vets every value written into the machine's Run and RunServices keys
  // (ERegistryException when it refuses); the user's own start as that user alone.
  explicit Win32RegistryStore(std::string sandbox = {},
                              MachineProgramCheck check = CheckAdministratorsOnlyProgram);

  bool KeyExists(HKEY root, const std::string& key) const override;
  bool CreateKey(HKEY root, const std::string& key) override;
  std::optional<TRegValue> ReadValue(HKEY root, const std::string& key,
                                     const std::string& name) const override;
  void WriteString(HKEY root, const std::string& key, const std::string& name,
                   const std::string& data) override;
  bool DeleteValue(HKEY root, const std::string& key, const std::string& name) override;

 private:
  struct Place;
  Place Locate(HKEY root, const std::string& key) const;

  std::string sandbox_;
  MachineProgramCheck check_;
};

}  // namespace quillon::platform
