#include "designed_form.h"

#include "quillon/rtl/properties.h"

namespace quillon::designer {

bool IsIdentifier(std::string_view s) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (s.empty() || !letter(s[0])) return false;
  for (char c : s)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

bool DesignedForm::CaseLess::operator()(const std::string& a, const std::string& b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const char x = lower(a[i]);
    const char y = lower(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

DesignedForm::DesignedForm(std::string class_name) : vcl::TForm(nullptr), class_name_(std::move(class_name)) {
  SetDesigning(true);
}

DesignedForm::~DesignedForm() = default;

const rtl::TClass& DesignedForm::ClassType() const {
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
  if (!IsIdentifier(name)) return false;
  std::string s(name);
  if (known_.insert(s).second) handlers_.push_back(std::move(s));
  return true;
}

}  // namespace quillon::designer
