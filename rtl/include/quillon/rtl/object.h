// The root of the framework's classes, and the class information behind its run-time type
// information: the class name, the parent class, the published properties in declaration
// order, the published methods (event handlers found by name) and how to create an
// instance from a stored form.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/rtl/typeinfo.h"
#include "quillon/rtl_export.h"

// Declares a class's run-time type information; put it first in the class body. It leaves
// the access at private. The class's source defines StaticClass() with a ClassBuilder.
#define QUILLON_CLASS(Name)                                  \
 public:                                                     \
  static const ::quillon::rtl::TClass& StaticClass();        \
  const ::quillon::rtl::TClass& ClassType() const override { \
    return StaticClass();                                    \
  }                                                          \
                                                             \
 private:

namespace quillon::rtl {

class TComponent;
class TCollection;
class TCollectionItem;

// One published property.
struct QUILLON_RTL_EXPORT TPropInfo {
  std::string Name;
  const TTypeInfo* Type = nullptr;
  std::function<TValue(const TObject&)> Get;
  std::function<void(TObject&, const TValue&)> Set;  // empty for a read-only property
  std::optional<TValue> Default;                     // none when the class declares no default
  bool Stored = true;                                // false: never written to a stored form
  // When set, asked per object whether to write the property (a font that follows the parent's is not).
  std::function<bool(const TObject&)> IsStored;
  // Event properties (Kind Method) instead of Get and Set:
  std::function<void(TObject&, TNotifyEvent)> SetEvent;
  std::function<bool(const TObject&)> EventAssigned;
  // A property that a class publishes again takes this class's place in the order, not its
  // ancestor's (a control listing its inherited properties after its own).
  bool Republished = false;
};

// One published method: an event handler that a stored form names.
struct QUILLON_RTL_EXPORT TMethodInfo {
  std::string Name;
  std::function<void(TObject& self, TObject* sender)> Invoke;
};

class QUILLON_RTL_EXPORT TClass {
 public:
  using ComponentFactory = std::function<TComponent*(TComponent* owner)>;
  using ItemFactory = std::function<TCollectionItem*(TCollection* collection)>;

  TClass(std::string name, const TClass* parent, std::vector<TPropInfo> properties,
         std::vector<TMethodInfo> methods, ComponentFactory component_factory, ItemFactory item_factory);
  TClass(const TClass&) = delete;
  TClass& operator=(const TClass&) = delete;

  std::string_view ClassName() const { return name_; }
  const TClass* ClassParent() const { return parent_; }
  // True when this class is `other` or derives from it.
  bool InheritsFrom(const TClass& other) const;
  // Every published property: the ancestors' first, each class's in declaration order.
  const std::vector<const TPropInfo*>& Properties() const { return all_; }
  // The published property `name` (letter case ignored), or nullptr.
  const TPropInfo* FindProperty(std::string_view name) const;
  // The published method `name` of this class or an ancestor (letter case ignored), or nullptr.
  const TMethodInfo* FindMethod(std::string_view name) const;
  // The published methods this class declares itself (not its ancestors'), in declaration order.
  const std::vector<TMethodInfo>& OwnMethods() const { return methods_; }
  // A new component of this class owned by `owner`; nullptr when the class cannot be created
  // so (it is not a component class with the usual constructor).
  TComponent* CreateComponent(TComponent* owner) const;
  // A new item of this collection-item class in `collection`, or nullptr.
  TCollectionItem* CreateItem(TCollection* collection) const;

 private:
  std::string name_;
  const TClass* parent_;
  std::vector<TPropInfo> own_;
  std::vector<const TPropInfo*> all_;
  std::vector<TMethodInfo> methods_;
  ComponentFactory component_factory_;
  ItemFactory item_factory_;
};

class QUILLON_RTL_EXPORT TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static const TClass& StaticClass();
  virtual const TClass& ClassType() const { return StaticClass(); }
  std::string_view ClassName() const { return ClassType().ClassName(); }
  bool InheritsFrom(const TClass& cls) const { return ClassType().InheritsFrom(cls); }
  template <class T>
  bool Is() const {
    return InheritsFrom(T::StaticClass());
  }
};

// Letter-case-insensitive comparison of ASCII names, as the framework compares identifiers.
QUILLON_RTL_EXPORT bool SameText(std::string_view a, std::string_view b);
// Whether `s` is an identifier: a letter or "_", then letters, digits and "_" (ASCII), as
// stored forms write names.
QUILLON_RTL_EXPORT bool IsValidIdent(std::string_view s);

}  // namespace quillon::rtl
