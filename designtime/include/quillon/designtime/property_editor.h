// Property editors: the objects a designer's property list asks how to show, type and pick a
// published property's value, for the one or several components selected.
//
// The designer makes one editor per property line (GetComponentProperties in
// editor_registry.h), calls Initialize, and then asks it: GetAttributes for how the line
// behaves, GetValue for its text, SetValue when the user typed one, GetValues for a drop-down
// list, Edit for the ellipsis button or a double click, GetProperties for the lines below a
// line that opens. An editor holds no state of its own beyond the selection it was made for.
//
// A new editor derives from TPropertyEditor (or a standard one), overrides what it changes,
// and is named to the registry by its editor class:
//
//   class TMyProperty : public TStringProperty {
//    public:
//     TPropertyAttributes GetAttributes() override { return {TPropertyAttribute::paDialog}; }
//     void Edit() override { ... SetStrValue(chosen); }
//   };
//   const TPropertyEditorClass& MyPropertyClass() {
//     static const TPropertyEditorClass cls = EditorClassOf<TMyProperty>("TMyProperty");
//     return cls;
//   }
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/designtime_export.h"
#include "quillon/rtl/component.h"
#include "quillon/rtl/framework_version.h"
#include "quillon/rtl/object.h"
#include "quillon/rtl/set.h"

namespace quillon::designtime {

// How a property line behaves; the ordinals are the framework's bit numbers.
enum class TPropertyAttribute : uint8_t {
  paValueList,      // 0: offers a list of values (GetValues)
  paSubProperties,  // 1: opens into lines of its own (GetProperties)
  paDialog,         // 2: an ellipsis button; Edit opens a dialog
  paMultiSelect,    // 3: offered when several components are selected
  paAutoUpdate,     // 4: the typed text is applied at each change, not on Enter
  paSortList,       // 5: the value list is shown sorted
  paReadOnly,       // 6: the text cannot be typed into
  paRevertable,     // 7: the designer may offer to put the inherited value back
#if QUILLON_VCL_VERSION >= 50
  paFullWidthName,  // 8: the name takes the whole line (generation 50 on)
#endif
};

// Generation 50 has nine attributes in two bytes, generation 40 eight in one.
#if QUILLON_VCL_VERSION >= 50
using TPropertyAttributes = rtl::TSet<TPropertyAttribute, uint16_t>;
#else
using TPropertyAttributes = rtl::TSet<TPropertyAttribute, uint8_t>;
#endif

class TPropertyEditor;
using TGetStrProc = std::function<void(const std::string& Value)>;

// What an editor needs of the designer that made it.
class QUILLON_DESIGNTIME_EXPORT IDesigner {
 public:
  virtual ~IDesigner() = default;
  // The component being designed (a form): it owns the components that references can
  // name, and its class publishes the methods that events can name.
  virtual rtl::TComponent* GetRoot() = 0;
  // Told after an editor changed a value.
  virtual void Modified() = 0;
  // The handler names that events can name, each once. The default: the methods that the
  // root's class and its ancestors publish.
  virtual void GetMethods(const TGetStrProc& Proc);
  // Adds a handler named `Name` (an identifier that GetMethods does not give) to the form
  // being designed, so that events can name it; false when the designer cannot. The
  // default cannot: events name only the methods the root's class publishes.
  virtual bool CreateMethod(const std::string& Name);
};
using TGetPropEditProc = std::function<void(std::unique_ptr<TPropertyEditor> Prop)>;

// An editor class: its name and how to make one (the framework's virtual constructor).
struct QUILLON_DESIGNTIME_EXPORT TPropertyEditorClass {
  std::string_view Name;
  std::unique_ptr<TPropertyEditor> (*Create)();
};

// The editor class of E, a default-constructible TPropertyEditor, named `name`.
template <class E>
constexpr TPropertyEditorClass EditorClassOf(std::string_view name) {
  return TPropertyEditorClass{name,
                              []() -> std::unique_ptr<TPropertyEditor> { return std::make_unique<E>(); }};
}

// One selected object and the published property the editor edits on it.
struct QUILLON_DESIGNTIME_EXPORT TInstProp {
  rtl::TPersistent* Instance = nullptr;
  const rtl::TPropInfo* PropInfo = nullptr;
};

class QUILLON_DESIGNTIME_EXPORT TPropertyEditor {
 public:
  TPropertyEditor() = default;
  TPropertyEditor(const TPropertyEditor&) = delete;
  TPropertyEditor& operator=(const TPropertyEditor&) = delete;
  virtual ~TPropertyEditor() = default;

  // Made by the designer (or by a parent editor) for `props`, one entry per selected object,
  // all of the same property; Initialize is called next.
  static std::unique_ptr<TPropertyEditor> Make(const TPropertyEditorClass& cls, IDesigner* designer,
                                               std::vector<TInstProp> props);
  // The same for an editor made already (one that takes arguments of its own).
  static std::unique_ptr<TPropertyEditor> Attach(std::unique_ptr<TPropertyEditor> editor, IDesigner* designer,
                                                 std::vector<TInstProp> props);

  // The overridable operations, in the framework's slot order.

  // The line was selected in the property list.
  virtual void Activate() {}
  // Whether every selected object holds the same value: true for one object; the base
  // cannot compare values and says false for several.
  virtual bool AllEqual();
  // Whether the designer may complete typed text from the value list.
  virtual bool AutoFill() { return true; }
  // The ellipsis button or a double click. The base steps to the value after the current
  // one in the value list (the first after the last), when there is a list.
  virtual void Edit();
  // The base: offered for several objects, revertable.
  virtual TPropertyAttributes GetAttributes();
  // The longest text that can be typed.
  virtual int32_t GetEditLimit() { return 255; }
  // The line's name: the property's.
  virtual std::string GetName();
  // The lines below this one (paSubProperties); the base has none.
  virtual void GetProperties(const TGetPropEditProc& Proc);
  // The line's text; the base knows no text for a value: "(unknown)".
  virtual std::string GetValue();
  // The value list (paValueList); the base has none.
  virtual void GetValues(const TGetStrProc& Proc);
  // Called once after the editor was made for its selection.
  virtual void Initialize() {}
  // Applies a typed text; the base ignores it. A text the property cannot take fails with
  // EConvertError and changes nothing.
  virtual void SetValue(const std::string& Value);

  // The services an editor builds on.

  // The selected object `Index` (0: the first); EListError outside 0..PropCount-1.
  rtl::TPersistent* GetComponent(int32_t Index) const;
  // How many objects are selected.
  int32_t PropCount() const { return static_cast<int32_t>(props_.size()); }
  const rtl::TPropInfo& GetPropInfo() const { return *props_.front().PropInfo; }
  const rtl::TTypeInfo& GetPropType() const { return *GetPropInfo().Type; }
  IDesigner* Designer() const { return designer_; }

  // The property's value on the first object, and assignment to every object, followed by
  // one Modified. A read-only property fails with Exception and changes nothing.
  rtl::TValue GetPropValue() const { return GetPropValueAt(0); }
  rtl::TValue GetPropValueAt(int32_t Index) const;
  void SetPropValue(const rtl::TValue& Value);
  std::string GetStrValue() const { return GetStrValueAt(0); }
  std::string GetStrValueAt(int32_t Index) const;
  void SetStrValue(const std::string& Value) { SetPropValue(Value); }
  int64_t GetOrdValue() const { return GetOrdValueAt(0); }
  int64_t GetOrdValueAt(int32_t Index) const;
  void SetOrdValue(int64_t Value) { SetPropValue(Value); }
  double GetFloatValue() const;
  void SetFloatValue(double Value) { SetPropValue(Value); }
  // Tells the designer that a value changed.
  void Modified();

 protected:
  const std::vector<TInstProp>& Props() const { return props_; }

 private:
  IDesigner* designer_ = nullptr;
  std::vector<TInstProp> props_;
};

// The editor of text properties: the value as it is, typed in as it is.
class QUILLON_DESIGNTIME_EXPORT TStringProperty : public TPropertyEditor {
 public:
  // True when every selected object holds the same text.
  bool AllEqual() override;
  TPropertyAttributes GetAttributes() override;
  int32_t GetEditLimit() override { return 255; }
  std::string GetValue() override { return GetStrValue(); }
  void SetValue(const std::string& Value) override { SetStrValue(Value); }
};

QUILLON_DESIGNTIME_EXPORT const TPropertyEditorClass& PropertyEditorClass();
QUILLON_DESIGNTIME_EXPORT const TPropertyEditorClass& StringPropertyClass();

}  // namespace quillon::designtime
