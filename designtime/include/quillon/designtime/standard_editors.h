// The editors a property gets when no registered editor fits it, one per kind of type.
// A text that a property cannot take fails with EConvertError before anything is assigned:
//   "'x' is not a valid integer value", "'x' is not a valid floating point value",
//   "Value must be between -128 and 127", "Invalid property value".
#pragma once

#include "quillon/designtime/property_editor.h"
#include "quillon/designtime_export.h"

namespace quillon::designtime {

// Integer properties: decimal text, or the type's symbolic name when it has one for the
// value (colours); typed text is checked against the type's range. A type with symbolic
// names offers them as a list, in their declared order.
class QUILLON_DESIGNTIME_EXPORT TIntegerProperty : public TPropertyEditor {
 public:
  bool AllEqual() override;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& Proc) override;
  void SetValue(const std::string& Value) override;
};

// Enumeration and Boolean properties: the member's name, picked from the list of members.
class QUILLON_DESIGNTIME_EXPORT TEnumProperty : public TPropertyEditor {
 public:
  bool AllEqual() override;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& Proc) override;
  void SetValue(const std::string& Value) override;
};

// Set properties: "[a,b]", read-only; one True/False line per member below it.
class QUILLON_DESIGNTIME_EXPORT TSetProperty : public TPropertyEditor {
 public:
  bool AllEqual() override;
  TPropertyAttributes GetAttributes() override;
  void GetProperties(const TGetPropEditProc& Proc) override;
  std::string GetValue() override;
};

// One member of a set property: "True" when the set holds it.
class QUILLON_DESIGNTIME_EXPORT TSetElementProperty : public TPropertyEditor {
 public:
  TSetElementProperty(int Element, std::string Name) : element_(Element), name_(std::move(Name)) {}
  bool AllEqual() override;
  TPropertyAttributes GetAttributes() override;
  std::string GetName() override { return name_; }
  std::string GetValue() override;
  void GetValues(const TGetStrProc& Proc) override;
  void SetValue(const std::string& Value) override;

 private:
  int element_;
  std::string name_;
};

// Floating-point properties: the shortest text that reads back as the same number.
class QUILLON_DESIGNTIME_EXPORT TFloatProperty : public TPropertyEditor {
 public:
  bool AllEqual() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

// Single-character properties: the character itself when it is printable ASCII, else "#"
// and its code ("#0" for none), as stored forms write it; either form can be typed.
class QUILLON_DESIGNTIME_EXPORT TCharProperty : public TPropertyEditor {
 public:
  bool AllEqual() override;
  int32_t GetEditLimit() override { return 4; }
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

// Object properties that the component owns (a font, a string list): "(TFont)", read-only,
// with the object's own published properties below it.
class QUILLON_DESIGNTIME_EXPORT TClassProperty : public TPropertyEditor {
 public:
  // True when every selected object holds an object of the same class: what the line shows.
  bool AllEqual() override;
  TPropertyAttributes GetAttributes() override;
  void GetProperties(const TGetPropEditProc& Proc) override;
  std::string GetValue() override;
};

// References to other components: the component's name, picked from the designed root's
// components of a fitting class; empty for none.
class QUILLON_DESIGNTIME_EXPORT TComponentProperty : public TPropertyEditor {
 public:
  bool AllEqual() override;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& Proc) override;
  void SetValue(const std::string& Value) override;
};

// Events: the handler's name, picked from the designer's handlers (IDesigner::GetMethods);
// empty for none. A name it does not hold yet becomes a new handler when the designer can
// make one (IDesigner::CreateMethod); otherwise, or for a name that is no identifier, the
// text is refused.
class QUILLON_DESIGNTIME_EXPORT TMethodProperty : public TPropertyEditor {
 public:
  bool AllEqual() override;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& Proc) override;
  void SetValue(const std::string& Value) override;
};

// A component's Name: typed as an identifier, never for several components at once.
class QUILLON_DESIGNTIME_EXPORT TComponentNameProperty : public TStringProperty {
 public:
  TPropertyAttributes GetAttributes() override;
  int32_t GetEditLimit() override { return 63; }
};

QUILLON_DESIGNTIME_EXPORT const TPropertyEditorClass& IntegerPropertyClass();
QUILLON_DESIGNTIME_EXPORT const TPropertyEditorClass& EnumPropertyClass();
QUILLON_DESIGNTIME_EXPORT const TPropertyEditorClass& SetPropertyClass();
QUILLON_DESIGNTIME_EXPORT const TPropertyEditorClass& FloatPropertyClass();
QUILLON_DESIGNTIME_EXPORT const TPropertyEditorClass& CharPropertyClass();
QUILLON_DESIGNTIME_EXPORT const TPropertyEditorClass& ClassPropertyClass();
QUILLON_DESIGNTIME_EXPORT const TPropertyEditorClass& ComponentPropertyClass();
QUILLON_DESIGNTIME_EXPORT const TPropertyEditorClass& MethodPropertyClass();
QUILLON_DESIGNTIME_EXPORT const TPropertyEditorClass& ComponentNamePropertyClass();

// The standard editor class of `prop`: by the kind of its type, and TComponent's Name
// gets the name editor.
QUILLON_DESIGNTIME_EXPORT const TPropertyEditorClass& StandardEditorClass(const rtl::TPropInfo& prop);

}  // namespace quillon::designtime
