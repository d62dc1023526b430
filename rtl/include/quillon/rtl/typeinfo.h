// Run-time type information of published properties: what kind of value a property holds,
// and the value itself in a form that the form reader, the form writer and a designer can
// handle without knowing the class.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quillon/rtl_export.h"

namespace quillon::rtl {

class TObject;
class TClass;

enum class TTypeKind { Integer, Boolean, Float, String, Enumeration, Set, Class, Method };

struct QUILLON_RTL_EXPORT TTypeInfo {
  TTypeKind Kind = TTypeKind::Integer;
  std::string Name;      // "Integer", "Cardinal", "Int64", "Boolean", "TDateTime", "string", "TAlign", ...
  int64_t MinValue = 0;  // Integer: the range the type holds
  int64_t MaxValue = 0;
  std::vector<std::string> Names;          // Enumeration: member names by ordinal
  const TTypeInfo* ElementType = nullptr;  // Set: the enumeration of its elements
  const TClass& (*ClassOf)() = nullptr;    // Class: the class of the object (looked up late,
                                           // so a class may hold properties of its own kind)
  // Integer types with symbolic constants (colours, cursors): name to value and back.
  std::function<std::optional<int64_t>(std::string_view)> IdentToInt;
  std::function<std::optional<std::string>(int64_t)> IntToIdent;
  // The symbolic names of such a type, in their declared order, for a designer's list.
  std::function<std::vector<std::string>()> Idents;

  // Ordinal of the member `name` (letter case ignored), or -1.
  int IndexOfName(std::string_view name) const;
};

// A property's value: integers, enumeration ordinals and set bits as int64_t, Booleans,
// floating-point numbers (dates too), texts, and objects (sub-objects or references).
using TValue = std::variant<std::monostate, int64_t, bool, double, std::string, TObject*>;

// An event of the kind "something happened to Sender".
using TNotifyEvent = std::function<void(TObject* Sender)>;

}  // namespace quillon::rtl
