/*
 * Gives callers a cursor over a registry store: a root plus an optional open key, against which
 * value names are looked up. OpenKey sets the current path, and value calls pass it to the store.
 * With no key open, reads give an empty result and deletes give false, but a write throws.
 */
#include "quillon/platform/registry.h"

#include "registry_path.h"

namespace quillon::platform {

TRegistry::TRegistry() : TRegistry(CurrentRegistryStore()) {}

TRegistry::TRegistry(RegistryStore& store) : store_(store) {}

void TRegistry::SetRootKey(HKEY root) {
  // Setting the same root again keeps the open key; a different root closes it, because the path
  // belonged to the old root.
  if (root == root_) return;
  root_ = root;
  CloseKey();
}

std::string TRegistry::Resolve(const std::string& key) const {
  // With "A\B" open, "C" becomes "A\B\C" while "\C" becomes "C"; JoinKeyPath drops the leading
  // separator.
  const bool absolute = !key.empty() && key.front() == '\\';
  return detail::JoinKeyPath(absolute ? std::string() : CurrentPath(), key);
}

bool TRegistry::OpenKey(const std::string& key, bool CanCreate) {
  std::string path = Resolve(key);
  // A failed open returns before current_ is touched, so the key opened earlier stays open.
  if (!store_.KeyExists(root_, path) && !(CanCreate && store_.CreateKey(root_, path))) return false;
  current_ = std::move(path);
  return true;
}

void TRegistry::CloseKey() {
  current_.reset();
}

bool TRegistry::KeyExists(const std::string& key) const {
  return store_.KeyExists(root_, Resolve(key));
}

bool TRegistry::ValueExists(const std::string& name) const {
  return current_ && store_.ReadValue(root_, *current_, name).has_value();
}

std::string TRegistry::ReadString(const std::string& name) const {
  if (!current_) return {};
  std::optional<TRegValue> value = store_.ReadValue(root_, *current_, name);
  // A missing value reads the same as an empty string; ValueExists tells them apart.
  if (!value) return {};
  if (value->Type != TRegDataType::rdString && value->Type != TRegDataType::rdExpandString)
    throw ERegistryException("Invalid data type for '" + name + "'");
  return std::move(value->Data);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  if (!current_) throw ERegistryException("Failed to set data for '" + name + "': no key is open");
  store_.WriteString(root_, *current_, name, value);
}

bool TRegistry::DeleteValue(const std::string& name) {
  return current_ && store_.DeleteValue(root_, *current_, name);
}

}  // namespace quillon::platform
