/*
 * Keeps a registry in memory as a map from a root and lower-cased key path to that key's values,
 * whose names are lower-cased too, so lookups ignore ASCII case. Reading, writing and deleting
 * values go through Check, which counts the access and throws for a denied root. KeyExists,
 * CreateKey and SetValue skip Check, so they work on a denied root and leave the count unchanged.
 */
#include "quillon/platform/memory_registry_store.h"

#include "registry_path.h"

namespace quillon::platform {

using detail::LowerAscii;

void MemoryRegistryStore::Check(HKEY root) const {
  // Counted before the denial test, so a refused access counts as well.
  ++accesses_;
  if (denied_[static_cast<int>(root)]) throw ERegistryException("Access denied");
}

bool MemoryRegistryStore::KeyExists(HKEY root, const std::string& key) const {
  if (key.empty()) return true;
  // With only "app two" and "app\x" created, a search for "app" passes over the first, since a
  // blank follows the prefix, and succeeds at the second.
  const std::string lower = LowerAscii(key);
  // A key exists when it or one of its subkeys was created.
  for (auto it = keys_.lower_bound({root, lower}); it != keys_.end() && it->first.first == root; ++it) {
    const std::string& path = it->first.second;
    if (path.compare(0, lower.size(), lower) != 0) break;
    if (path.size() == lower.size() || path[lower.size()] == '\\') return true;
  }
  return false;
}

bool MemoryRegistryStore::CreateKey(HKEY root, const std::string& key) {
  // Indexing alone inserts an empty key; one that exists keeps its values. Parents get no entry of
  // their own, as KeyExists infers them from the longer path.
  keys_[{root, LowerAscii(key)}];
  return true;
}

std::optional<TRegValue> MemoryRegistryStore::ReadValue(HKEY root, const std::string& key,
                                                        const std::string& name) const {
  Check(root);
  const auto k = keys_.find({root, LowerAscii(key)});
  if (k == keys_.end()) return std::nullopt;
  const auto v = k->second.find(LowerAscii(name));
  if (v == k->second.end()) return std::nullopt;
  return v->second;
}

void MemoryRegistryStore::WriteString(HKEY root, const std::string& key, const std::string& name,
                                      const std::string& data) {
  Check(root);
  // A parent known only through its subkeys passes this test, and the next line then gives it its
  // own entry.
  if (!KeyExists(root, key)) throw ERegistryException("Failed to set data for '" + name + "'");
  keys_[{root, LowerAscii(key)}][LowerAscii(name)] = TRegValue{TRegDataType::rdString, data};
}

bool MemoryRegistryStore::DeleteValue(HKEY root, const std::string& key, const std::string& name) {
  Check(root);
  const auto k = keys_.find({root, LowerAscii(key)});
  // The key stays even when its last value goes.
  return k != keys_.end() && k->second.erase(LowerAscii(name)) > 0;
}

void MemoryRegistryStore::SetValue(HKEY root, const std::string& key, const std::string& name,
                                   TRegValue value) {
  // Creates the key when needed and takes a value of whatever type, where WriteString demands an
  // existing key and stores only rdString.
  keys_[{root, LowerAscii(key)}][LowerAscii(name)] = std::move(value);
}

void MemoryRegistryStore::SetDenied(HKEY root, bool denied) {
  denied_[static_cast<int>(root)] = denied;
}

}  // namespace quillon::platform
