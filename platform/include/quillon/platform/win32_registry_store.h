// Win32RegistryStore: the registry store over the Windows registry itself.
//
// Every key and value is the system's: <hive>\Software\Microsoft\Windows\CurrentVersion\Run
// is the key that Windows reads at logon, RunServices the one older systems read at boot.
// Names and data are UTF-8 here and UTF-16 in the registry.
#pragma once

#include <optional>
#include <string>

#include "quillon/platform/registry_store.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

// A key path, value name or text that holds a NUL or is not UTF-8 is refused
// (ERegistryException): the system would take a NUL as the end of the name, and so act on
// another value. A failed call throws ERegistryException with the system's reason.
class QUILLON_PLATFORM_EXPORT Win32RegistryStore : public RegistryStore {
 public:
  // Over the system's hives. With a `sandbox` path, both hives are kept below
  // HKEY_CURRENT_USER\<sandbox> instead (in the keys "HKEY_CURRENT_USER" and
  // "HKEY_LOCAL_MACHINE" there, made at once), so that a test never touches the real keys.
  explicit Win32RegistryStore(std::string sandbox = {});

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
};

}  // namespace quillon::platform
