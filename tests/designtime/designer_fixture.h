// A designer over a sample form, and the property lines it shows for a selection.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "quillon/designtime/editor_registry.h"
#include "support/sample_components.h"

namespace designtest {

using namespace quillon::designtime;
using namespace sample;

class FakeDesigner : public IDesigner {
 public:
  explicit FakeDesigner(TComponent* root) : root_(root) {}
  TComponent* GetRoot() override { return root_; }
  void Modified() override { ++modified; }
  int modified = 0;

 private:
  TComponent* root_;
};

// The line named `name` among `lines`, or nullptr.
inline TPropertyEditor* Line(const std::vector<std::unique_ptr<TPropertyEditor>>& lines,
                             const std::string& name) {
  for (const auto& l : lines)
    if (l->GetName() == name) return l.get();
  return nullptr;
}

inline std::vector<std::string> Values(TPropertyEditor& editor) {
  std::vector<std::string> values;
  editor.GetValues([&](const std::string& v) { values.push_back(v); });
  return values;
}

inline std::vector<std::string> Names(const std::vector<std::unique_ptr<TPropertyEditor>>& lines) {
  std::vector<std::string> names;
  for (const auto& l : lines) names.push_back(l->GetName());
  return names;
}

}  // namespace designtest
