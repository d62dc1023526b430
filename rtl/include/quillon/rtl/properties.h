// Declaring a class's published properties and methods.
//
//   const TClass& TFindFiles::StaticClass() {
//     static const TClass cls = ClassBuilder<TFindFiles>("TFindFiles", &TComponent::StaticClass())
//         .Property("SearchDir", &TFindFiles::SearchDir, &TFindFiles::SetSearchDir)
//         .Property("InitValue", &TCRC::InitValue, &TCRC::SetInit, DefaultValue(0xFFFFFFFFu))
//         .Creatable()
//         .Build();
//     return cls;
//   }
//
// Properties are listed in declaration order: the order stored forms hold them in. A
// property's type information follows from the reader's type: integers, bool, double,
// std::string, TAboutString, enumerations that specialise EnumNames, TSet of such an
// enumeration, and pointers to framework objects.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "quillon/rtl/about_string.h"
#include "quillon/rtl/object.h"
#include "quillon/rtl/set.h"
#include "quillon/rtl/typeinfo.h"
#include "quillon/rtl_export.h"

namespace quillon::rtl {

// Specialise for an enumeration to publish it:
//   template <> struct EnumNames<TAlign> {
//     static constexpr std::string_view TypeName = "TAlign";
//     static constexpr std::array<std::string_view, 7> Names = {"alNone", ...};
//   };
// Names are given by ordinal, from 0.
template <class E>
struct EnumNames;

// How a property's own type converts to and from TValue, and its type information.
template <class T, class = void>
struct ValueTraits;

namespace detail {
template <class T>
const TTypeInfo& IntegerType(const char* name) {
  static const TTypeInfo info{.Kind = TTypeKind::Integer,
                              .Name = name,
                              .MinValue = static_cast<int64_t>(std::numeric_limits<T>::min()),
                              .MaxValue = static_cast<int64_t>(std::numeric_limits<T>::max())};
  return info;
}
template <class T>
constexpr const char* IntegerName() {
  if constexpr (std::is_same_v<T, int32_t>) return "Integer";
  if constexpr (std::is_same_v<T, uint32_t>) return "Cardinal";
  if constexpr (std::is_same_v<T, int64_t>) return "Int64";
  if constexpr (std::is_same_v<T, int16_t>) return "SmallInt";
  if constexpr (std::is_same_v<T, uint16_t>) return "Word";
  if constexpr (std::is_same_v<T, uint8_t>) return "Byte";
  if constexpr (std::is_same_v<T, int8_t>) return "ShortInt";
  return "Integer";
}
template <class T>
struct IsSet : std::false_type {};
template <class E, class S>
struct IsSet<TSet<E, S>> : std::true_type {};
}  // namespace detail

// The value as an integer (integers, ordinals, set bits, Booleans); 0 for other kinds.
QUILLON_RTL_EXPORT int64_t ValueAsInt(const TValue& v);
QUILLON_RTL_EXPORT double ValueAsFloat(const TValue& v);
QUILLON_RTL_EXPORT const std::string& ValueAsString(const TValue& v);
QUILLON_RTL_EXPORT TObject* ValueAsObject(const TValue& v);
// The type information of dates, which are doubles named "TDateTime".
QUILLON_RTL_EXPORT const TTypeInfo& DateTimeTypeInfo();

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static const TTypeInfo& Type() { return detail::IntegerType<T>(detail::IntegerName<T>()); }
  static TValue To(T v) { return static_cast<int64_t>(v); }
  static T From(const TValue& v) { return static_cast<T>(ValueAsInt(v)); }
};

template <>
struct QUILLON_RTL_EXPORT ValueTraits<bool> {
  static const TTypeInfo& Type();
  static TValue To(bool v) { return v; }
  static bool From(const TValue& v) { return ValueAsInt(v) != 0; }
};

// A single-byte character, stored as a one-character text ('C', or #0 for none).
template <>
struct ValueTraits<char> {
  static const TTypeInfo& Type() {
    static const TTypeInfo info{.Kind = TTypeKind::String, .Name = "Char"};
    return info;
  }
  static TValue To(char v) { return std::string(1, v); }
  static char From(const TValue& v) {
    const std::string& s = ValueAsString(v);
    return s.empty() ? '\0' : s[0];
  }
};

template <>
struct QUILLON_RTL_EXPORT ValueTraits<double> {
  static const TTypeInfo& Type();
  static TValue To(double v) { return v; }
  static double From(const TValue& v) { return ValueAsFloat(v); }
};

template <>
struct QUILLON_RTL_EXPORT ValueTraits<std::string> {
  static const TTypeInfo& Type();
  static TValue To(const std::string& v) { return v; }
  static std::string From(const TValue& v) { return ValueAsString(v); }
};

template <>
struct QUILLON_RTL_EXPORT ValueTraits<TAboutString> {
  static const TTypeInfo& Type();
  static TValue To(const TAboutString& v) { return v.Str(); }
  static TAboutString From(const TValue& v) { return TAboutString(ValueAsString(v)); }
};

template <class E>
struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const TTypeInfo& Type() {
    static const TTypeInfo info = [] {
      TTypeInfo t{.Kind = TTypeKind::Enumeration, .Name = std::string(EnumNames<E>::TypeName)};
      for (std::string_view n : EnumNames<E>::Names) t.Names.emplace_back(n);
      t.MinValue = 0;
      t.MaxValue = static_cast<int64_t>(t.Names.size()) - 1;
      return t;
    }();
    return info;
  }
  static TValue To(E v) { return static_cast<int64_t>(v); }
  static E From(const TValue& v) { return static_cast<E>(ValueAsInt(v)); }
};

template <class S>
struct ValueTraits<S, std::enable_if_t<detail::IsSet<S>::value>> {
  using E = typename S::Element;
  static const TTypeInfo& Type() {
    static const TTypeInfo info{.Kind = TTypeKind::Set,
                                .Name = "set of " + std::string(EnumNames<E>::TypeName),
                                .ElementType = &ValueTraits<E>::Type()};
    return info;
  }
  static TValue To(S v) { return static_cast<int64_t>(v.Bits()); }
  static S From(const TValue& v) { return S::FromBits(static_cast<typename S::StorageType>(ValueAsInt(v))); }
};

template <class T>
struct ValueTraits<T*, std::enable_if_t<std::is_base_of_v<TObject, T>>> {
  static const TTypeInfo& Type() {
    static const TTypeInfo info{.Kind = TTypeKind::Class, .Name = "", .ClassOf = &T::StaticClass};
    return info;
  }
  static TValue To(const T* v) { return static_cast<TObject*>(const_cast<T*>(v)); }
  static T* From(const TValue& v) { return dynamic_cast<T*>(ValueAsObject(v)); }
};

// Options of one published property.
struct QUILLON_RTL_EXPORT PropOptions {
  std::optional<TValue> Default;    // the declared default: a stored form leaves it out
  const TTypeInfo* Type = nullptr;  // overrides the type information (dates, colours)
  bool Stored = true;               // false: never written to a stored form
  // When set, asked per object whether to write the property; a declared Default still applies.
  std::function<bool(const TObject&)> IsStored;
};

// Options that declare `value` as the default.
template <class T>
PropOptions DefaultValue(T value) {
  return PropOptions{.Default = ValueTraits<T>::To(value)};
}

template <class C>
class ClassBuilder {
 public:
  ClassBuilder(std::string name, const TClass* parent) : name_(std::move(name)), parent_(parent) {}

  // A property read by `get` and written by `set`.
  template <class R, class A>
  ClassBuilder& Property(std::string_view name, R (C::*get)() const, void (C::*set)(A),
                         PropOptions options = {}) {
    using T = std::remove_cvref_t<R>;
    using Traits = ValueTraits<T>;
    TPropInfo p = Make<T>(name, options);
    p.Get = [get](const TObject& o) { return Traits::To((static_cast<const C&>(o).*get)()); };
    p.Set = [set](TObject& o, const TValue& v) { (static_cast<C&>(o).*set)(Traits::From(v)); };
    props_.push_back(std::move(p));
    return *this;
  }

  // A read-only property (a sub-object such as a font, whose own properties are stored).
  template <class R>
  ClassBuilder& Property(std::string_view name, R (C::*get)() const, std::nullptr_t,
                         PropOptions options = {}) {
    using T = std::remove_cvref_t<R>;
    TPropInfo p = Make<T>(name, options);
    p.Get = [get](const TObject& o) { return ValueTraits<T>::To((static_cast<const C&>(o).*get)()); };
    props_.push_back(std::move(p));
    return *this;
  }

  // A property that reads and writes a public field directly.
  template <class T>
  ClassBuilder& Field(std::string_view name, T C::*field, PropOptions options = {}) {
    TPropInfo p = Make<T>(name, options);
    p.Get = [field](const TObject& o) { return ValueTraits<T>::To(static_cast<const C&>(o).*field); };
    p.Set = [field](TObject& o, const TValue& v) { static_cast<C&>(o).*field = ValueTraits<T>::From(v); };
    props_.push_back(std::move(p));
    return *this;
  }

  // An event property of the kind TNotifyEvent.
  template <class R, class A>
  ClassBuilder& Event(std::string_view name, R (C::*get)() const, void (C::*set)(A)) {
    static const TTypeInfo info{.Kind = TTypeKind::Method, .Name = "TNotifyEvent"};
    TPropInfo p{.Name = std::string(name), .Type = &info};
    p.SetEvent = [set](TObject& o, TNotifyEvent e) { (static_cast<C&>(o).*set)(std::move(e)); };
    p.EventAssigned = [get](const TObject& o) {
      return static_cast<bool>((static_cast<const C&>(o).*get)());
    };
    props_.push_back(std::move(p));
    return *this;
  }

  // Publishes a property declared elsewhere (an ancestor's, or one the framework keeps for
  // its kinds of control to publish) at this place in the order.
  ClassBuilder& Publish(const TPropInfo& property) {
    props_.push_back(property);
    props_.back().Republished = true;
    return *this;
  }

  // A published method that a stored form can name as an event handler.
  ClassBuilder& Method(std::string_view name, void (C::*method)(TObject* Sender)) {
    methods_.push_back(TMethodInfo{std::string(name), [method](TObject& self, TObject* sender) {
                                     (static_cast<C&>(self).*method)(sender);
                                   }});
    return *this;
  }

  // A published method that takes no sender (a stored form can name it as a handler too; the
  // sender is then left out).
  template <class B>
  requires std::is_base_of_v<B, C> ClassBuilder& Method(std::string_view name, void (B::*method)()) {
    methods_.push_back(TMethodInfo{std::string(name),
                                   [method](TObject& self, TObject*) { (static_cast<C&>(self).*method)(); }});
    return *this;
  }

  // Lets the form reader create the class by name: components from their owner, collection
  // items from their collection.
  ClassBuilder& Creatable() {
    if constexpr (std::is_constructible_v<C, TComponent*>)
      component_factory_ = [](TComponent* owner) -> TComponent* { return new C(owner); };
    if constexpr (std::is_constructible_v<C, TCollection*>)
      item_factory_ = [](TCollection* collection) -> TCollectionItem* { return new C(collection); };
    return *this;
  }

  TClass Build() {
    return TClass(std::move(name_), parent_, std::move(props_), std::move(methods_),
                  std::move(component_factory_), std::move(item_factory_));
  }

 private:
  template <class T>
  static TPropInfo Make(std::string_view name, const PropOptions& options) {
    TPropInfo p{.Name = std::string(name),
                .Type = options.Type ? options.Type : &ValueTraits<T>::Type(),
                .Default = options.Default,
                .Stored = options.Stored,
                .IsStored = options.IsStored};
    return p;
  }

  std::string name_;
  const TClass* parent_;
  std::vector<TPropInfo> props_;
  std::vector<TMethodInfo> methods_;
  TClass::ComponentFactory component_factory_;
  TClass::ItemFactory item_factory_;
};

// Reads and writes a published property by name, for designers and tests. Fail with
// Exception "Property X does not exist" or "Property X is read-only".
QUILLON_RTL_EXPORT TValue GetPropValue(const TObject& object, std::string_view name);
QUILLON_RTL_EXPORT void SetPropValue(TObject& object, std::string_view name, const TValue& value);

}  // namespace quillon::rtl
