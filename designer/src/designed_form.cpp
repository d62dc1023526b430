/*
 * Builds a class descriptor at run time for a form that has no compiled class. Names arriving
 * through MethodAddress or AddHandlerName collect in one list, and the next ClassType call
 * publishes them.
 */
#include "designed_form.h"

#include <algorithm>

#include "quillon/rtl/properties.h"

namespace quillon::designer {

DesignedForm::DesignedForm(std::string class_name) : vcl::TForm(nullptr), class_name_(std::move(class_name)) {
  SetDesigning(true);
}

DesignedForm::~DesignedForm() = default;

const rtl::TClass& DesignedForm::ClassType() const {
  // Comparing counts is enough to spot a stale class, since names are added but not removed. With
  // 2 handlers published and a third added, the next call builds a class with 3.
  if (classes_.empty() || class_handlers_ != handlers_.size()) {
    std::vector<rtl::TMethodInfo> methods;
    methods.reserve(handlers_.size());
    for (const std::string& name : handlers_)
      methods.push_back(rtl::TMethodInfo{name, [](rtl::TObject&, rtl::TObject*) {}});
    classes_.push_back(std::make_unique<rtl::TClass>(class_name_, &vcl::TForm::StaticClass(),
                                                     std::vector<rtl::TPropInfo>{}, std::move(methods),
                                                     nullptr, nullptr));
    class_handlers_ = handlers_.size();
  }
  return *classes_.back();
}

rtl::TNotifyEvent DesignedForm::MethodAddress(std::string_view name) {
  if (!AddHandlerName(name)) return {};
  // A designed form runs none of its handlers.
  return [](rtl::TObject*) {};
}

bool DesignedForm::AddHandlerName(std::string_view name) {
  if (!rtl::IsValidIdent(name)) return false;
  std::string key(name);  // handler names match without regard to the case of ASCII letters
  std::transform(key.begin(), key.end(), key.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  // The list keeps the spelling first met: Button1Click followed by BUTTON1CLICK leaves one entry,
  // Button1Click.
  if (known_.insert(std::move(key)).second) handlers_.emplace_back(name);
  return true;
}

}  // namespace quillon::designer
