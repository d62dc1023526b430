/*
 * Implements the standard editors, which turn property values into text and typed text back into
 * values, and the choice among them by type. GetValue shows one value for the whole selection,
 * while AllEqual tells whether the other objects agree with it. SetValue parses and checks the
 * text first, then writes to every selected object, mostly through the base class's setters; set
 * members and events write object by object instead. Sets and owned objects are not typed at all
 * but hand out further editors for the lines below them.
 */
#include "quillon/designtime/standard_editors.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "quillon/designtime/editor_registry.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/format.h"
#include "quillon/rtl/properties.h"

namespace quillon::designtime {

using TAttr = TPropertyAttribute;

namespace {

[[noreturn]] void InvalidValue() {
  throw rtl::EConvertError("Invalid property value");
}

// Decimal, with an optional sign, or hexadecimal after "$", as the framework reads integers.
bool ParseInteger(std::string_view text, int64_t& value) {
  // The sign is read before the "$", so "-$10" gives -16, while "$-10" is refused.
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  // Catches empty text as well as a lone sign or "$".
  if (text.empty()) return false;
  uint64_t magnitude = 0;
  // Parsing into an unsigned number refuses a second sign, as in "--5"; the test of end refuses
  // trailing text, as in "12x".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  // The negative side reaches one further than the positive: 2^63 is accepted after a minus sign
  // only, and 2^63 - 1 is the largest positive value.
  constexpr uint64_t kMaxMagnitude = uint64_t{1} << 63;
  if (magnitude > (negative ? kMaxMagnitude : kMaxMagnitude - 1)) return false;
  // The negation is done unsigned because 2^63 has no positive int64_t; 0 - 2^63 wraps to the same
  // bits, which convert to the smallest int64_t.
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

// Compares the raw ordinals rather than the shown text; a single object is equal to itself, as the
// loop does not run.
bool SameOrdinals(const TPropertyEditor& editor) {
  const int64_t first = editor.GetOrdValue();
  for (int32_t i = 1; i < editor.PropCount(); ++i)
    if (editor.GetOrdValueAt(i) != first) return false;
  return true;
}

rtl::TObject* ObjectAt(const TPropertyEditor& editor, int32_t index) {
  return rtl::ValueAsObject(editor.GetPropValueAt(index));
}

// The designed root, or nullptr when the editor has no designer.
rtl::TComponent* RootOf(const TPropertyEditor& editor) {
  return editor.Designer() ? editor.Designer()->GetRoot() : nullptr;
}

}  // namespace

bool TIntegerProperty::AllEqual() {
  return SameOrdinals(*this);
}

TPropertyAttributes TIntegerProperty::GetAttributes() {
  TPropertyAttributes attributes = TPropertyEditor::GetAttributes();
  // Idents is an optional callback, so the drop-down list appears only for types that supply
  // names.
  if (GetPropType().Idents) attributes.Include(TAttr::paValueList);
  return attributes;
}

void TIntegerProperty::GetValues(const TGetStrProc& Proc) {
  if (GetPropType().Idents)
    for (const std::string& name : GetPropType().Idents()) Proc(name);
}

std::string TIntegerProperty::GetValue() {
  const int64_t value = GetOrdValue();
  // A type with names may still have none for this value, and then the number is shown.
  if (GetPropType().IntToIdent)
    if (std::optional<std::string> ident = GetPropType().IntToIdent(value)) return *ident;
  return rtl::IntToStr(value);
}

void TIntegerProperty::SetValue(const std::string& Value) {
  const rtl::TTypeInfo& type = GetPropType();
  int64_t value = 0;
  // The symbolic name is tried first; only text that is no name of the type is parsed as a number.
  if (std::optional<int64_t> ident = type.IdentToInt ? type.IdentToInt(Value) : std::nullopt) {
    value = *ident;
  } else if (!ParseInteger(Value, value)) {
    throw rtl::EConvertError(rtl::Format("'%s' is not a valid integer value", {Value}));
  }
  // Names and numbers both pass this check. For a type from -128 to 127, "200" parses but throws
  // here, before SetOrdValue.
  if (value < type.MinValue || value > type.MaxValue)
    throw rtl::EConvertError(rtl::Format("Value must be between %d and %d", {type.MinValue, type.MaxValue}));
  SetOrdValue(value);
}

bool TEnumProperty::AllEqual() {
  return SameOrdinals(*this);
}

TPropertyAttributes TEnumProperty::GetAttributes() {
  return {TAttr::paMultiSelect, TAttr::paValueList, TAttr::paSortList, TAttr::paRevertable};
}

std::string TEnumProperty::GetValue() {
  const int64_t value = GetOrdValue();
  const std::vector<std::string>& names = GetPropType().Names;
  // An ordinal outside the name list is shown as a number: with three names, 2 gives the last name
  // and 3 gives "3".
  if (value >= 0 && value < static_cast<int64_t>(names.size())) return names[static_cast<size_t>(value)];
  return rtl::IntToStr(value);
}

void TEnumProperty::GetValues(const TGetStrProc& Proc) {
  for (const std::string& name : GetPropType().Names) Proc(name);
}

void TEnumProperty::SetValue(const std::string& Value) {
  // The position in Names is the ordinal that gets stored, the reverse of the lookup in GetValue.
  const int index = GetPropType().IndexOfName(Value);
  if (index < 0) InvalidValue();
  SetOrdValue(index);
}

bool TSetProperty::AllEqual() {
  return SameOrdinals(*this);
}

TPropertyAttributes TSetProperty::GetAttributes() {
  return {TAttr::paMultiSelect, TAttr::paSubProperties, TAttr::paReadOnly, TAttr::paRevertable};
}

void TSetProperty::GetProperties(const TGetPropEditProc& Proc) {
  const std::vector<std::string>& names = GetPropType().ElementType->Names;
  // Attach is used instead of Make because this editor's constructor needs the member's index and
  // name. Each one gets the set's own property list, so it reads and writes the whole set of every
  // selected object.
  for (size_t i = 0; i < names.size(); ++i)
    Proc(Attach(std::make_unique<TSetElementProperty>(static_cast<int>(i), names[i]), Designer(), Props()));
}

std::string TSetProperty::GetValue() {
  // Bit i stands for the member at names[i]. With members a, b and c, the value 5 has bits 0 and 2
  // set and gives "[a,c]".
  const uint64_t bits = static_cast<uint64_t>(GetOrdValue());
  const std::vector<std::string>& names = GetPropType().ElementType->Names;
  std::string text = "[";
  // The limit of 64 keeps the shift below the width of bits, as a longer shift is undefined.
  for (size_t i = 0; i < names.size() && i < 64; ++i) {
    if ((bits >> i & 1) == 0) continue;
    // A length above 1 means that a member already follows the "[", so a comma is due.
    if (text.size() > 1) text += ',';
    text += names[i];
  }
  return text + "]";
}

// Only this member's bit counts: sets with the values 3 and 5 agree on element 0 but differ on
// element 1.
bool TSetElementProperty::AllEqual() {
  const bool first = (GetOrdValue() >> element_ & 1) != 0;
  for (int32_t i = 1; i < PropCount(); ++i)
    if (((GetOrdValueAt(i) >> element_ & 1) != 0) != first) return false;
  return true;
}

TPropertyAttributes TSetElementProperty::GetAttributes() {
  return {TAttr::paMultiSelect, TAttr::paValueList, TAttr::paSortList};
}

std::string TSetElementProperty::GetValue() {
  return (GetOrdValue() >> element_ & 1) != 0 ? "True" : "False";
}

void TSetElementProperty::GetValues(const TGetStrProc& Proc) {
  Proc("False");
  Proc("True");
}

// Each selected object keeps its other members: the bit is set or cleared object by object.
void TSetElementProperty::SetValue(const std::string& Value) {
  // Either word is accepted in any letter case; other text throws before an object is touched.
  bool on = false;
  if (rtl::SameText(Value, "True"))
    on = true;
  else if (!rtl::SameText(Value, "False"))
    InvalidValue();
  // For element 1 the bit is 2: "True" turns 5 into 7, and "False" turns 7 back into 5.
  const int64_t bit = int64_t{1} << element_;
  for (const TInstProp& p : Props()) {
    if (!p.PropInfo->Set) throw rtl::Exception(rtl::Format("Property %s is read-only", {p.PropInfo->Name}));
    // Each object's own set is read again here; SetPropValue would give all of them the same whole
    // set.
    const int64_t bits = rtl::ValueAsInt(p.PropInfo->Get(*p.Instance));
    p.PropInfo->Set(*p.Instance, on ? (bits | bit) : (bits & ~bit));
  }
  Modified();
}

bool TFloatProperty::AllEqual() {
  const double first = GetFloatValue();
  // NaN compares unequal to itself, so several objects holding NaN count as different.
  for (int32_t i = 1; i < PropCount(); ++i)
    if (rtl::ValueAsFloat(GetPropValueAt(i)) != first) return false;
  return true;
}

std::string TFloatProperty::GetValue() {
  char buffer[64];
  // Without a precision argument to_chars writes the shortest text that reads back exactly, so 0.1
  // gives "0.1", whatever the locale.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, GetFloatValue());
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

void TFloatProperty::SetValue(const std::string& Value) {
  double value = 0;
  const char* first = Value.data();
  const char* last = Value.data() + Value.size();
  // std::from_chars does not accept a leading plus sign, so it is skipped here.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  // from_chars also reads "inf" and "nan", which isfinite refuses; the test of end refuses
  // trailing text such as "1.5x".
  if (Value.empty() || error != std::errc() || end != last || !std::isfinite(value))
    throw rtl::EConvertError(rtl::Format("'%s' is not a valid floating point value", {Value}));
  SetFloatValue(value);
}

bool TCharProperty::AllEqual() {
  const std::string first = GetStrValue();
  for (int32_t i = 1; i < PropCount(); ++i)
    if (GetStrValueAt(i) != first) return false;
  return true;
}

std::string TCharProperty::GetValue() {
  const std::string value = GetStrValue();
  // The unsigned type keeps bytes above 127 positive, so 0xE9 is shown as "#233"; an empty string
  // counts as code 0.
  const auto c = static_cast<unsigned char>(value.empty() ? '\0' : value[0]);
  // The space is left out on purpose of the comparison, being invisible, and is shown as "#32".
  if (c > ' ' && c < 0x7F) return std::string(1, static_cast<char>(c));
  return "#" + rtl::IntToStr(c);
}

void TCharProperty::SetValue(const std::string& Value) {
  // One character stands for itself, so "#" is the hash sign and "7" the digit, not code 7.
  if (Value.size() == 1) {
    SetStrValue(Value);
    return;
  }
  int64_t code = 0;
  // The size is tested first, so Value[0] exists when it is read. "#65" gives "A", and so does
  // "#$41", since ParseInteger takes hexadecimal; "#300" is refused.
  if (Value.size() < 2 || Value[0] != '#' || !ParseInteger(std::string_view(Value).substr(1), code) ||
      code < 0 || code > 255)
    InvalidValue();
  SetStrValue(std::string(1, static_cast<char>(code)));
}

bool TClassProperty::AllEqual() {
  // An empty property yields nullptr, so objects that are all missing count as equal, and a
  // missing one differs from any class.
  auto class_at = [this](int32_t i) -> const rtl::TClass* {
    const rtl::TObject* object = ObjectAt(*this, i);
    return object ? &object->ClassType() : nullptr;
  };
  const rtl::TClass* first = class_at(0);
  for (int32_t i = 1; i < PropCount(); ++i)
    if (class_at(i) != first) return false;
  return true;
}

TPropertyAttributes TClassProperty::GetAttributes() {
  return {TAttr::paMultiSelect, TAttr::paSubProperties, TAttr::paReadOnly};
}

void TClassProperty::GetProperties(const TGetPropEditProc& Proc) {
  std::vector<rtl::TPersistent*> objects;
  for (int32_t i = 0; i < PropCount(); ++i) {
    auto* object = dynamic_cast<rtl::TPersistent*>(ObjectAt(*this, i));
    // One missing object, or one that is no TPersistent, means no lines below at all, since each
    // line has to cover the whole selection.
    if (!object) return;
    objects.push_back(object);
  }
  // The owned objects are treated as a selection of their own, so registered editors, the
  // multi-select rule and further nesting apply to them too.
  for (std::unique_ptr<TPropertyEditor>& editor : GetComponentProperties(objects, Designer()))
    Proc(std::move(editor));
}

std::string TClassProperty::GetValue() {
  const rtl::TObject* object = ObjectAt(*this, 0);
  return object ? "(" + std::string(object->ClassName()) + ")" : std::string();
}

bool TComponentProperty::AllEqual() {
  // Compares the objects themselves, not their names.
  const rtl::TObject* first = ObjectAt(*this, 0);
  for (int32_t i = 1; i < PropCount(); ++i)
    if (ObjectAt(*this, i) != first) return false;
  return true;
}

TPropertyAttributes TComponentProperty::GetAttributes() {
  return {TAttr::paMultiSelect, TAttr::paValueList, TAttr::paSortList, TAttr::paRevertable};
}

std::string TComponentProperty::GetValue() {
  const auto* component = dynamic_cast<const rtl::TComponent*>(ObjectAt(*this, 0));
  return component ? component->Name() : std::string();
}

void TComponentProperty::GetValues(const TGetStrProc& Proc) {
  rtl::TComponent* root = RootOf(*this);
  if (!root) return;
  const rtl::TClass& fits = GetPropType().ClassOf();
  for (int32_t i = 0; i < root->ComponentCount(); ++i) {
    const rtl::TComponent* c = root->Components(i);
    // Unnamed components are skipped, as the name is what SetValue looks up. The class test is the
    // same as there.
    if (!c->Name().empty() && c->InheritsFrom(fits)) Proc(c->Name());
  }
}

void TComponentProperty::SetValue(const std::string& Value) {
  // Empty text clears the reference and needs no designer.
  if (Value.empty()) {
    SetPropValue(static_cast<rtl::TObject*>(nullptr));
    return;
  }
  rtl::TComponent* root = RootOf(*this);
  rtl::TComponent* found = root ? root->FindComponent(Value) : nullptr;
  // Without a designer or a root, found stays null, so any name is refused. A component of an
  // unfitting class is refused as well.
  if (!found || !found->InheritsFrom(GetPropType().ClassOf())) InvalidValue();
  SetPropValue(static_cast<rtl::TObject*>(found));
}

bool TMethodProperty::AllEqual() {
  const std::string first = GetValue();
  for (int32_t i = 1; i < PropCount(); ++i) {
    const auto* c = dynamic_cast<const rtl::TComponent*>(GetComponent(i));
    // Handler names are compared without regard to letter case.
    if (!c || !rtl::SameText(c->EventHandlerName(GetPropInfo().Name), first)) return false;
  }
  return true;
}

TPropertyAttributes TMethodProperty::GetAttributes() {
  return {TAttr::paMultiSelect, TAttr::paValueList, TAttr::paSortList, TAttr::paRevertable};
}

std::string TMethodProperty::GetValue() {
  const auto* c = dynamic_cast<const rtl::TComponent*>(GetComponent(0));
  return c ? std::string(c->EventHandlerName(GetPropInfo().Name)) : std::string();
}

void TMethodProperty::GetValues(const TGetStrProc& Proc) {
  if (Designer()) Designer()->GetMethods(Proc);
}

// A name the designer's handlers do not hold yet becomes a new handler when the designer can
// make one; the event is stored by the handler's name, and bound to the root's published
// method of that name where there is one.
void TMethodProperty::SetValue(const std::string& Value) {
  // Checked for all objects before a handler is created or an event is set; the static_cast below
  // relies on it.
  for (const TInstProp& p : Props())
    if (!dynamic_cast<rtl::TComponent*>(p.Instance) || !p.PropInfo->SetEvent) InvalidValue();
  std::string handler;
  if (!Value.empty()) {
    if (Designer())
      Designer()->GetMethods([&](const std::string& name) {
        // Takes the first match in the designer's spelling: typing "button1click" stores
        // "Button1Click" if that is the existing handler.
        if (handler.empty() && rtl::SameText(name, Value)) handler = name;
      });
    if (handler.empty()) {
      // The identifier test comes first, so text that is no identifier never reaches CreateMethod.
      if (!rtl::IsValidIdent(Value) || !Designer() || !Designer()->CreateMethod(Value)) InvalidValue();
      handler = Value;
    }
  }
  rtl::TComponent* root = RootOf(*this);
  for (const TInstProp& p : Props()) {
    auto* component = static_cast<rtl::TComponent*>(p.Instance);
    // Empty text clears both the event and the stored name. Without a root the event is left
    // empty, but the handler's name is still stored.
    p.PropInfo->SetEvent(*component,
                         root && !handler.empty() ? root->MethodAddress(handler) : rtl::TNotifyEvent{});
    component->SetEventHandlerName(p.PropInfo->Name, handler);
  }
  Modified();
}

// Each of these accessors owns one constant; an editor for another kind of type needs both an
// accessor and a case in StandardEditorClass.
const TPropertyEditorClass& IntegerPropertyClass() {
  static constexpr TPropertyEditorClass cls = EditorClassOf<TIntegerProperty>("TIntegerProperty");
  return cls;
}
const TPropertyEditorClass& EnumPropertyClass() {
  static constexpr TPropertyEditorClass cls = EditorClassOf<TEnumProperty>("TEnumProperty");
  return cls;
}
const TPropertyEditorClass& SetPropertyClass() {
  static constexpr TPropertyEditorClass cls = EditorClassOf<TSetProperty>("TSetProperty");
  return cls;
}
const TPropertyEditorClass& FloatPropertyClass() {
  static constexpr TPropertyEditorClass cls = EditorClassOf<TFloatProperty>("TFloatProperty");
  return cls;
}
const TPropertyEditorClass& CharPropertyClass() {
  static constexpr TPropertyEditorClass cls = EditorClassOf<TCharProperty>("TCharProperty");
  return cls;
}
const TPropertyEditorClass& ClassPropertyClass() {
  static constexpr TPropertyEditorClass cls = EditorClassOf<TClassProperty>("TClassProperty");
  return cls;
}
const TPropertyEditorClass& ComponentPropertyClass() {
  static constexpr TPropertyEditorClass cls = EditorClassOf<TComponentProperty>("TComponentProperty");
  return cls;
}
const TPropertyEditorClass& MethodPropertyClass() {
  static constexpr TPropertyEditorClass cls = EditorClassOf<TMethodProperty>("TMethodProperty");
  return cls;
}

TPropertyAttributes TComponentNameProperty::GetAttributes() {
  // With paMultiSelect absent, GetComponentProperties leaves the line out when several objects are
  // selected.
  return {};
}

const TPropertyEditorClass& ComponentNamePropertyClass() {
  static constexpr TPropertyEditorClass cls = EditorClassOf<TComponentNameProperty>("TComponentNameProperty");
  return cls;
}

const TPropertyEditorClass& StandardEditorClass(const rtl::TPropInfo& prop) {
  // Compares the address of the property's description, not its name, so an unrelated property
  // called Name is still handled by its type. It has to precede the switch, which looks at the
  // type alone.
  if (&prop == rtl::TComponent::StaticClass().FindProperty("Name")) return ComponentNamePropertyClass();
  const rtl::TTypeInfo& type = *prop.Type;
  switch (type.Kind) {
    case rtl::TTypeKind::Integer:
      return IntegerPropertyClass();
    case rtl::TTypeKind::Boolean:
    case rtl::TTypeKind::Enumeration:
      return EnumPropertyClass();
    case rtl::TTypeKind::Set:
      return SetPropertyClass();
    case rtl::TTypeKind::Float:
      return FloatPropertyClass();
    case rtl::TTypeKind::String:
      // Characters share the String kind and are told apart by the type's name.
      return type.Name == "Char" ? CharPropertyClass() : StringPropertyClass();
    case rtl::TTypeKind::Class:
      // Component classes are edited as references to pick, other classes as owned objects with
      // lines below. ClassOf is tested before it is called, and a type without it gets the class
      // editor.
      return type.ClassOf && type.ClassOf().InheritsFrom(rtl::TComponent::StaticClass())
                 ? ComponentPropertyClass()
                 : ClassPropertyClass();
    case rtl::TTypeKind::Method:
      return MethodPropertyClass();
  }
  // A kind with no case above gets the base editor, which shows "(unknown)" and ignores typed
  // text.
  return PropertyEditorClass();
}

}  // namespace quillon::designtime
