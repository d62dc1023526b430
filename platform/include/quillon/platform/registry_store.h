// The store that holds the registry's keys and values, and the process's default store.
//
// TRegistry (registry.h) is the framework's view of the registry; a store is what it reads
// and writes: MemoryRegistryStore for tests, LinuxRegistryStore, which maps the auto-start
// keys onto the desktop's autostart folders and systemd units, and on Windows
// Win32RegistryStore, the registry itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quillon/platform/replaceable_service.h"
#include "quillon/platform_export.h"
#include "quillon/rtl/exceptions.h"

namespace quillon::platform {

// A root key (hive) of the registry.
enum class HKEY : std::uint8_t { CurrentUser, LocalMachine };
inline constexpr HKEY HKEY_CURRENT_USER = HKEY::CurrentUser;
inline constexpr HKEY HKEY_LOCAL_MACHINE = HKEY::LocalMachine;

// The type of a stored value.
enum class TRegDataType : std::uint8_t { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// A stored value: its type and its data (text for the string types, raw bytes otherwise).
struct QUILLON_PLATFORM_EXPORT TRegValue {
  TRegDataType Type = TRegDataType::rdString;
  std::string Data;
  friend bool operator==(const TRegValue&, const TRegValue&) = default;
};

// A registry operation that failed: a refused name, an unsupported key, or a system error.
class QUILLON_PLATFORM_EXPORT ERegistryException : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  std::string_view ClassName() const noexcept override { return "ERegistryException"; }
};

// The keys and values of both hives. A key is named by its path below the root: names joined
// by "\", with no leading or trailing "\" ("" is the root itself). Stores compare key names
// without regard to ASCII letter case, as the registry does.
class QUILLON_PLATFORM_EXPORT RegistryStore {
 public:
  virtual ~RegistryStore() = default;

  // Whether the key exists. Never throws.
  virtual bool KeyExists(HKEY root, const std::string& key) const = 0;
  // Creates the key and its parents (nothing when they exist). False when this store cannot
  // hold such a key.
  virtual bool CreateKey(HKEY root, const std::string& key) = 0;
  // The value, or nothing when the key holds no value of that name. Throws ERegistryException
  // for a name the store refuses or when the value cannot be read.
  virtual std::optional<TRegValue> ReadValue(HKEY root, const std::string& key,
                                             const std::string& name) const = 0;
  // Creates or replaces a string value. Throws ERegistryException when it cannot be written.
  virtual void WriteString(HKEY root, const std::string& key, const std::string& name,
                           const std::string& data) = 0;
  // Removes the value; false when there was none. Throws ERegistryException when it cannot
  // be removed.
  virtual bool DeleteValue(HKEY root, const std::string& key, const std::string& name) = 0;
};

// The store every TRegistry created without one uses: the one installed, else the system's,
// made at first use (replaceable_service.h): on Linux a LinuxRegistryStore over the folders
// of the environment, on Windows the Win32RegistryStore over the registry itself.
QUILLON_PLATFORM_EXPORT RegistryStore& CurrentRegistryStore();
QUILLON_PLATFORM_EXPORT RegistryStore* InstallRegistryStore(RegistryStore* service);
using ScopedRegistryStore = ScopedService<&InstallRegistryStore>;

}  // namespace quillon::platform
