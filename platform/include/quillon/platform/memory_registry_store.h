// MemoryRegistryStore: a registry held in memory, for tests.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "quillon/platform/registry_store.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

// Keys and value names are compared without regard to ASCII letter case, as the registry
// compares them. Every operation can be made to fail, to stand for a refused access.
class QUILLON_PLATFORM_EXPORT MemoryRegistryStore : public RegistryStore {
 public:
  bool KeyExists(HKEY root, const std::string& key) const override;
  bool CreateKey(HKEY root, const std::string& key) override;
  std::optional<TRegValue> ReadValue(HKEY root, const std::string& key,
                                     const std::string& name) const override;
  void WriteString(HKEY root, const std::string& key, const std::string& name,
                   const std::string& data) override;
  bool DeleteValue(HKEY root, const std::string& key, const std::string& name) override;

  // Stores a value of any type, creating its key.
  void SetValue(HKEY root, const std::string& key, const std::string& name, TRegValue value);
  // While set, every read, write and deletion under the root fails with ERegistryException.
  void SetDenied(HKEY root, bool denied);
  // How many reads, writes and deletions were asked for, failed ones included.
  int Accesses() const { return accesses_; }

 private:
  using KeyId = std::pair<HKEY, std::string>;  // path in lower case
  void Check(HKEY root) const;

  std::map<KeyId, std::map<std::string, TRegValue>> keys_;  // value names in lower case
  bool denied_[2] = {false, false};
  mutable int accesses_ = 0;
};

}  // namespace quillon::platform
