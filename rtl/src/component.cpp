#include "quillon/rtl/component.h"

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/format.h"
#include "quillon/rtl/properties.h"

namespace quillon::rtl {

const TClass& TComponent::StaticClass() {
  static const TClass cls =
      ClassBuilder<TComponent>("TComponent", &TPersistent::StaticClass())
          .Property("Name", &TComponent::Name, &TComponent::SetName, PropOptions{.Stored = false})
          .Property("Tag", &TComponent::Tag, &TComponent::SetTag, DefaultValue(int32_t{0}))
          .Build();
  return cls;
}

TComponent::TComponent(TComponent* AOwner) : owner_(nullptr) {
  if (AOwner) AOwner->Insert(this);
  if (AOwner && AOwner->Designing()) state_.Include(TComponentStateFlag::csDesigning);
}

TComponent::~TComponent() {
  state_.Include(TComponentStateFlag::csDestroying);
  // The name index goes at once: taken out name by name, each would cost a look-up in a table too
  // large for the cache, half the time of freeing many components. Until the end names are found
  // by going through the list.
  names_.clear();
  // Free the owned components last first; each takes itself out of components_, and the last slot
  // always holds one.
  while (!components_.empty()) delete components_.back();
  if (owner_) owner_->Remove(this);
}

void TComponent::Insert(TComponent* child) {
  child->owner_slot_ = components_.size();
  components_.push_back(child);
  child->owner_ = this;
}

void TComponent::Remove(TComponent* child) {
  const size_t slot = child->owner_slot_;
  components_[slot] = nullptr;
  if (holes_ == 0 || slot < first_hole_) first_hole_ = slot;
  ++holes_;
  while (!components_.empty() && !components_.back()) {
    components_.pop_back();
    --holes_;
  }
  if (!child->name_.empty() && IndexesNames()) names_.erase(child->name_);
  child->owner_ = nullptr;
}

void TComponent::CloseHoles() const {
  if (holes_ == 0) return;
  size_t to = first_hole_;
  for (size_t from = first_hole_; from < components_.size(); ++from) {
    if (TComponent* c = components_[from]) {
      c->owner_slot_ = to;
      components_[to++] = c;
    }
  }
  components_.resize(to);
  holes_ = 0;
  first_hole_ = to;
}

size_t TComponent::NameHash::operator()(std::string_view name) const {
  size_t h = 14695981039346656037ull;  // FNV-1a over the lower-case letters
  for (char c : name) {
    h ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    h *= 1099511628211ull;
  }
  return h;
}

bool TComponent::NameEqual::operator()(std::string_view a, std::string_view b) const {
  return SameText(a, b);
}

void TComponent::SetName(std::string_view value) {
  if (value == name_) return;
  // Names are written into stored forms as identifiers, so only identifiers can be read back.
  if (!value.empty() && !IsValidIdent(value))
    throw Exception(Format("Component name \"%s\" is not a valid identifier", {value}));
  if (owner_ && !value.empty()) {
    TComponent* other = owner_->FindComponent(value);
    if (other && other != this) throw Exception(Format("A component named %s already exists", {value}));
  }
  // The owner's index holds a view of name_: take it out before name_ changes.
  const bool indexed = owner_ && owner_->IndexesNames();
  if (indexed && !name_.empty()) owner_->names_.erase(name_);
  name_ = std::string(value);
  if (indexed && !name_.empty()) owner_->names_[name_] = this;
}

void TComponent::SetDesigning(bool value) {
  SetStateFlag(TComponentStateFlag::csDesigning, value);
  for (TComponent* c : components_)
    if (c) c->SetDesigning(value);
}

void TComponent::SetStateFlag(TComponentStateFlag flag, bool on) {
  if (on)
    state_.Include(flag);
  else
    state_.Exclude(flag);
}

void TComponent::Loaded() {
  state_.Exclude(TComponentStateFlag::csLoading);
}

TComponent* TComponent::Components(int32_t index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError::IndexOutOfBounds(index);
  CloseHoles();
  return components_[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  if (!IndexesNames()) {
    for (TComponent* c : components_)
      if (c && SameText(c->name_, name)) return c;
    return nullptr;
  }
  const auto it = names_.find(name);
  return it == names_.end() ? nullptr : it->second;
}

TNotifyEvent TComponent::MethodAddress(std::string_view name) {
  const TMethodInfo* method = ClassType().FindMethod(name);
  if (!method) return {};
  return [this, invoke = method->Invoke](TObject* sender) { invoke(*this, sender); };
}

std::string_view TComponent::EventHandlerName(std::string_view property) const {
  auto it = event_handlers_.find(property);
  return it == event_handlers_.end() ? std::string_view() : std::string_view(it->second);
}

void TComponent::SetEventHandlerName(std::string_view property, std::string_view handler) {
  if (handler.empty())
    event_handlers_.erase(std::string(property));
  else
    event_handlers_[std::string(property)] = std::string(handler);
}

}  // namespace quillon::rtl
