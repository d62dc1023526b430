// Which editor a published property gets: the editors bound with RegisterPropertyEditor,
// and for the rest the standard editor of the property's kind of type.
//
// A binding fits a property when its type is the property's type (for object types: the
// property's class or an ancestor of it), its component class is the component's class or
// an ancestor (or none) and its property name is the property's (or empty; letter case
// ignored). Of the bindings that fit, the most specific wins: first a nearer component class
// over a farther one, and any class over none; then a name over none. Between bindings
// equal in both, the later registration wins.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "quillon/designtime/property_editor.h"
#include "quillon/designtime_export.h"
#include "quillon/rtl/object.h"

namespace quillon::designtime {

// Binds `EditorClass` to the properties of `PropertyType`, on components of
// `ComponentClass` and its descendants (nullptr: any component) and named `PropertyName`
// (empty: any name). The type information and classes must outlive the binding.
QUILLON_DESIGNTIME_EXPORT void RegisterPropertyEditor(const rtl::TTypeInfo* PropertyType,
                                                      const rtl::TClass* ComponentClass,
                                                      std::string_view PropertyName,
                                                      const TPropertyEditorClass* EditorClass);

// The bound editor class that wins for `Prop` on a component of `ComponentClass`, or nullptr.
QUILLON_DESIGNTIME_EXPORT const TPropertyEditorClass* FindRegisteredEditor(const rtl::TPropInfo& Prop,
                                                                           const rtl::TClass& ComponentClass);
// The editor class `Prop` gets: the winning binding's, else the standard one of its kind.
QUILLON_DESIGNTIME_EXPORT const TPropertyEditorClass& GetEditorClass(const rtl::TPropInfo& Prop,
                                                                     const rtl::TClass& ComponentClass);

// The property lines a designer shows for the selected objects, in the first object's
// declaration order: the published properties that every selected object has (same name
// and type) and that get the same editor class on each, each editor initialized. With
// several objects selected, an editor without paMultiSelect is left out.
QUILLON_DESIGNTIME_EXPORT std::vector<std::unique_ptr<TPropertyEditor>> GetComponentProperties(
    const std::vector<rtl::TPersistent*>& Selection, IDesigner* Designer);

// Removes every binding for which `remove` says true (a package being unloaded).
struct QUILLON_DESIGNTIME_EXPORT TEditorBinding {
  const rtl::TTypeInfo* PropertyType;
  const rtl::TClass* ComponentClass;
  std::string PropertyName;
  const TPropertyEditorClass* EditorClass;
};
QUILLON_DESIGNTIME_EXPORT void UnregisterPropertyEditorsIf(
    const std::function<bool(const TEditorBinding&)>& remove);
// The bindings in registration order, for inspection.
QUILLON_DESIGNTIME_EXPORT std::vector<TEditorBinding> PropertyEditorBindings();

}  // namespace quillon::designtime
