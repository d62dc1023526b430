/*
 * Implements the run-time class records through which properties and methods are found by name,
 * ignoring ASCII case. A TClass takes over its parent's property list when it is constructed and
 * merges its own into it, so a property lookup scans one flat list, while a method lookup walks up
 * the parent chain. The flat list points into the property tables of the class and its ancestors,
 * so a parent must be built before its child and outlive it.
 */
#include "quillon/rtl/object.h"

#include "quillon/rtl/component.h"

namespace quillon::rtl {

bool IsValidIdent(std::string_view s) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (s.empty() || !letter(s[0])) return false;
  for (char c : s)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

bool SameText(std::string_view a, std::string_view b) {
  // ASCII letters only, whatever the C library's locale: under a Turkish one tolower('I')
  // is not 'i', and identifiers would stop matching.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

int TTypeInfo::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < Names.size(); ++i)
    if (SameText(Names[i], name)) return static_cast<int>(i);
  return -1;
}

TClass::TClass(std::string name, const TClass* parent, std::vector<TPropInfo> properties,
               std::vector<TMethodInfo> methods, ComponentFactory component_factory, ItemFactory item_factory)
    : name_(std::move(name)),
      parent_(parent),
      own_(std::move(properties)),
      methods_(std::move(methods)),
      component_factory_(std::move(component_factory)),
      item_factory_(std::move(item_factory)) {
  if (parent_) all_ = parent_->Properties();
  for (const TPropInfo& p : own_) {
    // A republished property loses its inherited slot and goes to the end: with A and B inherited,
    // republishing A gives B, A, while a plain redeclaration keeps the order A, B.
    if (p.Republished)
      std::erase_if(all_, [&p](const TPropInfo* inherited) { return SameText(inherited->Name, p.Name); });
    // A class may redeclare an inherited property (to publish it with another default).
    bool replaced = false;
    for (auto& inherited : all_)
      if (SameText(inherited->Name, p.Name)) {
        inherited = &p;
        replaced = true;
      }
    if (!replaced) all_.push_back(&p);
  }
}

bool TClass::InheritsFrom(const TClass& other) const {
  // The walk starts at this class itself, so a class counts as inheriting from itself.
  for (const TClass* c = this; c; c = c->parent_)
    if (c == &other) return true;
  return false;
}

const TPropInfo* TClass::FindProperty(std::string_view name) const {
  for (const TPropInfo* p : all_)
    if (SameText(p->Name, name)) return p;
  return nullptr;
}

const TMethodInfo* TClass::FindMethod(std::string_view name) const {
  // The most derived class is searched first, so a method declared again hides the inherited one.
  for (const TClass* c = this; c; c = c->parent_)
    for (const TMethodInfo& m : c->methods_)
      if (SameText(m.Name, name)) return &m;
  return nullptr;
}

TComponent* TClass::CreateComponent(TComponent* owner) const {
  // A class registered without a factory gives null, which callers must expect.
  return component_factory_ ? component_factory_(owner) : nullptr;
}

TCollectionItem* TClass::CreateItem(TCollection* collection) const {
  return item_factory_ ? item_factory_(collection) : nullptr;
}

const TClass& TObject::StaticClass() {
  static const TClass cls("TObject", nullptr, {}, {}, nullptr, nullptr);
  return cls;
}

}  // namespace quillon::rtl
