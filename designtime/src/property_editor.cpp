/*
 * Implements the base property editor, the string editor and the designer's default answers about
 * event handlers. An editor works on a list of object and property pairs, one per selected object,
 * which Attach fills in before the editor is used. Reads go through the property's getter at an
 * index; writes go through SetPropValue, which stores one value in all the objects and then tells
 * the designer.
 */
#include "quillon/designtime/property_editor.h"

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/format.h"
#include "quillon/rtl/persistent.h"
#include "quillon/rtl/properties.h"

namespace quillon::designtime {

using TAttr = TPropertyAttribute;

void IDesigner::GetMethods(const TGetStrProc& Proc) {
  const rtl::TComponent* root = GetRoot();
  if (!root) return;
  // Goes from the root's own class up through its ancestors, so the most derived class's handlers
  // come first.
  for (const rtl::TClass* cls = &root->ClassType(); cls; cls = cls->ClassParent())
    for (const rtl::TMethodInfo& method : cls->OwnMethods()) Proc(method.Name);
}

bool IDesigner::CreateMethod(const std::string&) {
  return false;
}

std::unique_ptr<TPropertyEditor> TPropertyEditor::Make(const TPropertyEditorClass& cls, IDesigner* designer,
                                                       std::vector<TInstProp> props) {
  return Attach(cls.Create(), designer, std::move(props));
}

std::unique_ptr<TPropertyEditor> TPropertyEditor::Attach(std::unique_ptr<TPropertyEditor> editor,
                                                         IDesigner* designer, std::vector<TInstProp> props) {
  editor->designer_ = designer;
  editor->props_ = std::move(props);
  // Initialize comes last so that an override can already use the designer and the properties.
  editor->Initialize();
  return editor;
}

bool TPropertyEditor::AllEqual() {
  // Values of an unknown kind are not compared here, so several objects count as different.
  return PropCount() == 1;
}

void TPropertyEditor::Edit() {
  std::vector<std::string> values;
  GetValues([&](const std::string& v) { values.push_back(v); });
  if (values.empty()) return;
  const std::string current = GetValue();
  size_t next = 0;
  // Steps to the value after the current one and wraps around: with "False", "True" and current
  // "True", i is 1 and next becomes 0. A current value that is not listed leads to the first.
  for (size_t i = 0; i < values.size(); ++i)
    if (rtl::SameText(values[i], current)) next = (i + 1) % values.size();
  SetValue(values[next]);
}

TPropertyAttributes TPropertyEditor::GetAttributes() {
  return {TAttr::paMultiSelect, TAttr::paRevertable};
}

std::string TPropertyEditor::GetName() {
  return GetPropInfo().Name;
}

void TPropertyEditor::GetProperties(const TGetPropEditProc&) {}

std::string TPropertyEditor::GetValue() {
  return "(unknown)";
}

void TPropertyEditor::GetValues(const TGetStrProc&) {}

void TPropertyEditor::SetValue(const std::string&) {}

rtl::TPersistent* TPropertyEditor::GetComponent(int32_t Index) const {
  if (Index < 0 || Index >= PropCount()) throw rtl::EListError::IndexOutOfBounds(Index);
  return props_[static_cast<size_t>(Index)].Instance;
}

rtl::TValue TPropertyEditor::GetPropValueAt(int32_t Index) const {
  // at() throws for an index out of range; a negative one becomes a huge size_t and is refused
  // too.
  const TInstProp& p = props_.at(static_cast<size_t>(Index));
  return p.PropInfo->Get ? p.PropInfo->Get(*p.Instance) : rtl::TValue{};
}

void TPropertyEditor::SetPropValue(const rtl::TValue& Value) {
  // All setters are checked before the first write, so a read-only property leaves every object
  // unchanged.
  for (const TInstProp& p : props_)
    if (!p.PropInfo->Set) throw rtl::Exception(rtl::Format("Property %s is read-only", {p.PropInfo->Name}));
  for (const TInstProp& p : props_) p.PropInfo->Set(*p.Instance, Value);
  Modified();
}

std::string TPropertyEditor::GetStrValueAt(int32_t Index) const {
  return rtl::ValueAsString(GetPropValueAt(Index));
}

int64_t TPropertyEditor::GetOrdValueAt(int32_t Index) const {
  return rtl::ValueAsInt(GetPropValueAt(Index));
}

double TPropertyEditor::GetFloatValue() const {
  return rtl::ValueAsFloat(GetPropValue());
}

void TPropertyEditor::Modified() {
  if (designer_) designer_->Modified();
}

bool TStringProperty::AllEqual() {
  const std::string first = GetStrValue();
  for (int32_t i = 1; i < PropCount(); ++i)
    if (GetStrValueAt(i) != first) return false;
  return true;
}

TPropertyAttributes TStringProperty::GetAttributes() {
  return {TAttr::paMultiSelect, TAttr::paRevertable};
}

// The static gives the editor class one lasting address; GetComponentProperties compares these
// addresses to tell whether selected objects share an editor.
const TPropertyEditorClass& PropertyEditorClass() {
  static constexpr TPropertyEditorClass cls = EditorClassOf<TPropertyEditor>("TPropertyEditor");
  return cls;
}

const TPropertyEditorClass& StringPropertyClass() {
  static constexpr TPropertyEditorClass cls = EditorClassOf<TStringProperty>("TStringProperty");
  return cls;
}

}  // namespace quillon::designtime
