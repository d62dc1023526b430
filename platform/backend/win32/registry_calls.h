// The registry's W calls, in the pack's own terms: this header names none of the system's
// types or constants, so that code holding the pack's registry names (registry_store.h)
// can use it beside them.
#pragma once

#include <cstdint>
#include <string>

namespace quillon::platform::win32 {

// A predefined root key.
enum class Hive : std::uint8_t { CurrentUser, LocalMachine };

// How a call ended: done, the key or value is not there, or another failure whose system
// error code is in `error`.
enum class RegistryOutcome : std::uint8_t { kDone, kMissing, kFailed };
struct RegistryResult {
  RegistryOutcome outcome = RegistryOutcome::kDone;
  std::uint32_t error = 0;
};

// The type of a stored value, as far as the pack tells them apart.
enum class ValueKind : std::uint8_t { kString, kExpandString, kInteger, kBinary, kOther };

// Keys are paths below the hive, names joined by "\"; value names and data are UTF-16 and
// hold no NUL.
//
// Opens the key to see whether it is there (kDone also when it is there but may not be read).
RegistryResult ProbeKey(Hive hive, const std::wstring& key);
// Opens the key, making it and its parents where they are missing.
RegistryResult CreateKey(Hive hive, const std::wstring& key);
// The value's type and data: the text for the string types (without its ending NULs), else
// the raw bytes, each byte one character of `bytes`.
RegistryResult QueryValue(Hive hive, const std::wstring& key, const std::wstring& name, ValueKind& kind,
                          std::wstring& text, std::string& bytes);
// Creates or replaces a string value (REG_SZ) in an existing key.
RegistryResult SetStringValue(Hive hive, const std::wstring& key, const std::wstring& name,
                              const std::wstring& data);
// Creates or replaces a value of any kind in an existing key: `bytes` are its data as stored
// (for the string kinds, UTF-16 with its ending NUL).
RegistryResult SetValue(Hive hive, const std::wstring& key, const std::wstring& name, ValueKind kind,
                        const std::string& bytes);
RegistryResult DeleteValue(Hive hive, const std::wstring& key, const std::wstring& name);
// Removes the key with every key and value below it; refuses the hive itself ("").
RegistryResult DeleteTree(Hive hive, const std::wstring& key);

}  // namespace quillon::platform::win32
