// A registry store that keeps the reason of its last refusal, for the autorun command: the
// auto-run component never lets a registry failure out, so the tool asks the store.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "messages.h"
#include "quillon/platform/registry_store.h"

namespace quillon::cli {

class ReportingRegistryStore final : public platform::RegistryStore {
 public:
  // Over `store`, which must outlive this one.
  explicit ReportingRegistryStore(platform::RegistryStore& store) : store_(store) {}

  // The last refusal, in the tool's style; empty when there was none.
  const std::string& LastRefusal() const { return refusal_; }
  platform::RegistryStore& Store() { return store_; }

  bool KeyExists(platform::HKEY root, const std::string& key) const override {
    return store_.KeyExists(root, key);
  }
  bool CreateKey(platform::HKEY root, const std::string& key) override { return store_.CreateKey(root, key); }
  std::optional<platform::TRegValue> ReadValue(platform::HKEY root, const std::string& key,
                                               const std::string& name) const override {
    return Kept([&] { return store_.ReadValue(root, key, name); });
  }
  void WriteString(platform::HKEY root, const std::string& key, const std::string& name,
                   const std::string& data) override {
    Kept([&] {
      store_.WriteString(root, key, name, data);
      return 0;
    });
  }
  bool DeleteValue(platform::HKEY root, const std::string& key, const std::string& name) override {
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

  platform::RegistryStore& store_;
  mutable std::string refusal_;
};

}  // namespace quillon::cli
