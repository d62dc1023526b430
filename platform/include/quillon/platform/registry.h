// TRegistry: the framework's access to the registry, over a RegistryStore.
#pragma once

#include <optional>
#include <string>

#include "quillon/platform/registry_store.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

// One open key at a time under a chosen root key. Operations address the open key; with no
// key open, reads find nothing and writes fail.
class QUILLON_PLATFORM_EXPORT TRegistry {
 public:
  // Over CurrentRegistryStore(), with the root HKEY_CURRENT_USER and no key open.
  TRegistry();
  // Over the given store, which must outlive this object.
  explicit TRegistry(RegistryStore& store);

  HKEY RootKey() const { return root_; }
  // Selects the root key; closes the open key when the root changes.
  void SetRootKey(HKEY root);

  // Opens a key and makes it the current one. A path that begins with "\" is taken from the
  // root; any other path is taken below the open key (or the root when none is open). When
  // the key is missing it is created if CanCreate is true, otherwise the result is false and
  // the open key stays as it was. Also false when the store cannot hold such a key.
  bool OpenKey(const std::string& key, bool CanCreate);
  // Closes the open key (nothing when none is open).
  void CloseKey();
  // Whether a key is open.
  bool HasCurrentKey() const { return current_.has_value(); }
  // The path of the open key below the root, in the store's form ("" when none is open).
  std::string CurrentPath() const { return current_.value_or(std::string()); }

  // Whether the key exists, resolved as OpenKey resolves it.
  bool KeyExists(const std::string& key) const;
  // Whether the open key holds a value of that name. Throws what the store throws.
  bool ValueExists(const std::string& name) const;
  // The text of a string value; empty text when there is no such value or no key is open.
  // Throws ERegistryException when the value exists with a type other than a string.
  std::string ReadString(const std::string& name) const;
  // Writes a string value into the open key. Throws ERegistryException when no key is open or
  // the store cannot write it.
  void WriteString(const std::string& name, const std::string& value);
  // Removes a value of the open key; false when there was none or no key is open. Throws
  // ERegistryException when the store cannot remove it.
  bool DeleteValue(const std::string& name);

 private:
  std::string Resolve(const std::string& key) const;

  RegistryStore& store_;
  HKEY root_ = HKEY_CURRENT_USER;
  std::optional<std::string> current_;
};

}  // namespace quillon::platform
