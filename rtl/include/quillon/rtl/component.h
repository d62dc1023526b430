// The framework's component: an object with an owner that frees it, a name, a tag, and
// state flags that tell whether it is being designed or restored from a stored form.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quillon/rtl/persistent.h"
#include "quillon/rtl/set.h"
#include "quillon/rtl_export.h"

namespace quillon::rtl {

enum class TComponentStateFlag { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStateFlag, uint8_t>;

class QUILLON_RTL_EXPORT TComponent : public TPersistent {
  QUILLON_CLASS(TComponent)

 public:
  // A component owned by `AOwner` (may be nullptr) is freed with it. Components with an
  // owner must be created with new; deleting one earlier takes it out of its owner.
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  // Renames the component; fails with Exception "A component named X already exists" when
  // a sibling of the same owner has that name (letter case ignored), and with
  // 'Component name "X" is not a valid identifier' unless X is empty or an identifier
  // (a letter or "_", then letters, digits and "_"), since stored forms hold it as one.
  void SetName(std::string_view value);
  int32_t Tag() const { return tag_; }
  void SetTag(int32_t value) { tag_ = value; }
  // Where a designer shows a component that is no control: Left in the low 16 bits, Top in
  // the high 16, both signed. Stored forms hold it as the lines Left and Top of a component
  // that publishes no such properties, each when not 0.
  int32_t DesignInfo() const { return design_info_; }
  void SetDesignInfo(int32_t value) { design_info_ = value; }

  TComponentState ComponentState() const { return state_; }
  bool Designing() const { return state_.Contains(TComponentStateFlag::csDesigning); }
  // Puts this component and every component it owns in or out of design mode.
  void SetDesigning(bool value);
  // Sets or clears one state flag of this component alone (the form reader uses it).
  void SetStateFlag(TComponentStateFlag flag, bool on);

  // Called once a stored form has been read completely; clears the loading flag.
  virtual void Loaded();

  int32_t ComponentCount() const { return static_cast<int32_t>(components_.size() - holes_); }
  // The owned component at `index`; EListError outside 0..ComponentCount-1.
  TComponent* Components(int32_t index) const;
  // The owned component named `name` (letter case ignored), or nullptr. Found by its name
  // in constant time, so reading a form of many components stays linear; while this component
  // is being freed, by going through those still owned.
  TComponent* FindComponent(std::string_view name) const;
  template <class T>
  T* FindComponent(std::string_view name) const {
    TComponent* c = FindComponent(name);
    return c && c->Is<T>() ? static_cast<T*>(c) : nullptr;
  }

  // The component that holds this one in a stored form's nesting (a control's parent);
  // nullptr for the owner's top level.
  virtual TComponent* GetParentComponent() const { return nullptr; }
  // Called by the form reader with the component whose "object ... end" block encloses this one.
  virtual void SetParentComponent(TComponent*) {}

  // The published method `name` bound to this object, or an empty event. The form reader
  // binds events through it; a designer's form, which knows its handlers only by name,
  // answers for them here.
  virtual TNotifyEvent MethodAddress(std::string_view name);
  // The handler name a stored form gave the event property `property`, or "".
  std::string_view EventHandlerName(std::string_view property) const;
  void SetEventHandlerName(std::string_view property, std::string_view handler);

 private:
  void Insert(TComponent* child);
  void Remove(TComponent* child);
  // Closes the holes that removals left in components_, keeping the order of the rest.
  void CloseHoles() const;
  // Whether names_ holds the owned components' names: not once this component is being freed.
  bool IndexesNames() const { return !state_.Contains(TComponentStateFlag::csDestroying); }

  // ASCII letters without regard to case, as SameText compares names.
  struct NameHash {
    size_t operator()(std::string_view name) const;
  };
  struct NameEqual {
    bool operator()(std::string_view a, std::string_view b) const;
  };

  TComponent* owner_;
  // This component's slot in its owner's components_.
  size_t owner_slot_ = 0;
  // The owned components in the order they came. A component that leaves leaves a hole (nullptr) in
  // its slot, so that leaving costs the same wherever it stands: a form's controls are freed by their
  // parents, before the components between them. The holes close, in order, when the list is next
  // read by index; none is left at the end, so the last slot always holds a component.
  mutable std::vector<TComponent*> components_;
  mutable size_t holes_ = 0;
  // The first hole, while there is one.
  mutable size_t first_hole_ = 0;
  // The named ones of components_, keyed by a view of each one's own name_; emptied when this
  // component starts being freed.
  std::unordered_map<std::string_view, TComponent*, NameHash, NameEqual> names_;
  std::string name_;
  int32_t tag_ = 0;
  int32_t design_info_ = 0;
  TComponentState state_;
  std::map<std::string, std::string, std::less<>> event_handlers_;
};

}  // namespace quillon::rtl
