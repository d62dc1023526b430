/*
 * Converts property values held in a variant, supplies the type records of the basic value types,
 * and reads or writes an object's property by name. Access by name looks the property up through
 * the object's class and then calls its accessor, throwing when the name is unknown or the
 * accessor is absent. The conversions do not throw on a value of another kind but fall back to
 * zero, an empty string or null.
 */
#include "quillon/rtl/properties.h"

#include "quillon/rtl/exceptions.h"

namespace quillon::rtl {

int64_t ValueAsInt(const TValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  // The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2. The value must fit in an
  // int64_t.
  if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
  return 0;
}

double ValueAsFloat(const TValue& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  return 0.0;
}

const std::string& ValueAsString(const TValue& v) {
  // Static because a reference to it is returned. When v does hold a string, the result refers
  // into v and lasts no longer than v does.
  static const std::string empty;
  const auto* s = std::get_if<std::string>(&v);
  return s ? *s : empty;
}

TObject* ValueAsObject(const TValue& v) {
  const auto* o = std::get_if<TObject*>(&v);
  return o ? *o : nullptr;
}

const TTypeInfo& DateTimeTypeInfo() {
  static const TTypeInfo info{.Kind = TTypeKind::Float, .Name = "TDateTime"};
  return info;
}

const TTypeInfo& ValueTraits<bool>::Type() {
  // Names are in the order of the values, so IndexOfName("true") gives 1.
  static const TTypeInfo info{.Kind = TTypeKind::Boolean,
                              .Name = "Boolean",
                              .MinValue = 0,
                              .MaxValue = 1,
                              .Names = {"False", "True"}};
  return info;
}

const TTypeInfo& ValueTraits<double>::Type() {
  static const TTypeInfo info{.Kind = TTypeKind::Float, .Name = "Double"};
  return info;
}

const TTypeInfo& ValueTraits<std::string>::Type() {
  static const TTypeInfo info{.Kind = TTypeKind::String, .Name = "string"};
  return info;
}

const TTypeInfo& ValueTraits<TAboutString>::Type() {
  static const TTypeInfo info{.Kind = TTypeKind::String, .Name = "TAboutString"};
  return info;
}

namespace {
const TPropInfo& Find(const TObject& object, std::string_view name) {
  const TPropInfo* p = object.ClassType().FindProperty(name);
  if (!p) throw Exception("Property " + std::string(name) + " does not exist");
  return *p;
}
}  // namespace

TValue GetPropValue(const TObject& object, std::string_view name) {
  const TPropInfo& p = Find(object, name);
  if (!p.Get) throw Exception("Property " + std::string(name) + " cannot be read");
  return p.Get(object);
}

void SetPropValue(TObject& object, std::string_view name, const TValue& value) {
  const TPropInfo& p = Find(object, name);
  if (!p.Set) throw Exception("Property " + std::string(name) + " is read-only");
  p.Set(object, value);
}

}  // namespace quillon::rtl
