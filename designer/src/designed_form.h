// The form a designer edits: a TForm of the class its stored text names (TForm1), which the
// designer knows only from that text. Its class publishes, as methods, the event handler names
// the form's events are bound to, so that a text read and written again keeps its events.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "quillon/rtl/object.h"
#include "quillon/vcl/forms.h"

namespace quillon::designer {

class DesignedForm final : public vcl::TForm {
 public:
  // A form of the class `class_name` (a valid identifier), in design mode.
  explicit DesignedForm(std::string class_name);
  ~DesignedForm() override;

  // The form's own class: named as the text names it, derived from TForm, publishing the
  // handler names as methods (which do nothing while designed).
  const rtl::TClass& ClassType() const override;

  // Any handler name is the form's: the form reader binds events by name through this.
  rtl::TNotifyEvent MethodAddress(std::string_view name) override;

  // The handler names the form knows, in the order first met (letter case ignored).
  const std::vector<std::string>& HandlerNames() const { return handlers_; }
  // Adds a handler name; false when it is no identifier. Known already: true, nothing changes.
  bool AddHandlerName(std::string_view name);
  void AddHandlerNames(const std::vector<std::string>& names) {
    for (const std::string& n : names) AddHandlerName(n);
  }

 private:
  std::string class_name_;
  std::vector<std::string> handlers_;
  std::unordered_set<std::string> known_;  // the names in lower case
  // The classes made so far: one is made again when a handler is added, and the older ones live on,
  // since ClassType() hands out references.
  mutable std::vector<std::unique_ptr<rtl::TClass>> classes_;
  mutable size_t class_handlers_ = 0;  // how many handlers classes_.back() publishes
};

}  // namespace quillon::designer
