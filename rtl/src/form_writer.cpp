// Writing stored forms in the text form format.
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "quillon/rtl/collection.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/rtl/format.h"
#include "quillon/rtl/properties.h"
#include "quillon/rtl/strings.h"

namespace quillon::rtl {
namespace {

// Makes a literal that the lexer reads back as the same bytes. The text it's followed by a newline
// becomes 'it''s'#10: the quote is doubled, and the control character closes the open piece and
// follows as a code, since a raw newline inside quotes would end the read. Bytes from 0x20 up,
// including those above 0x7F, stay as they are.
std::string Quote(std::string_view s) {
  if (s.empty()) return "''";
  std::string out;
  bool open = false;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20) {
      if (open) out += '\'';
      open = false;
      out += '#';
      out += IntToStr(c);
      continue;
    }
    if (!open) out += '\'';
    open = true;
    out += ch;
    if (ch == '\'') out += '\'';
  }
  if (open) out += '\'';
  return out;
}

std::string FloatText(double v) {
  char buffer[64];
  // Without a precision to_chars gives the shortest text that reads back as the same double, so
  // 0.1 is written as 0.1 and not with a tail of digits.
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

std::string ValueText(const TTypeInfo& type, const TValue& v) {
  switch (type.Kind) {
    case TTypeKind::Integer:
      // A value for which the type has no name falls through to its digits.
      if (type.IntToIdent)
        if (auto ident = type.IntToIdent(ValueAsInt(v))) return *ident;
      return IntToStr(ValueAsInt(v));
    case TTypeKind::Boolean:
      return ValueAsInt(v) ? "True" : "False";
    case TTypeKind::Float:
      return FloatText(ValueAsFloat(v));
    case TTypeKind::String:
      return Quote(ValueAsString(v));
    case TTypeKind::Enumeration: {
      const int64_t i = ValueAsInt(v);
      return i >= 0 && i < static_cast<int64_t>(type.Names.size()) ? type.Names[static_cast<size_t>(i)]
                                                                   : IntToStr(i);
    }
    case TTypeKind::Set: {
      std::string out = "[";
      const int64_t bits = ValueAsInt(v);
      // The value 5 over the names a, b, c gives [a, c]. The limit of 64 is the width of the mask,
      // beyond which a shift would be undefined.
      for (size_t i = 0; i < type.ElementType->Names.size() && i < 64; ++i)
        if (bits & (int64_t{1} << i)) {
          if (out.size() > 1) out += ", ";
          out += type.ElementType->Names[i];
        }
      return out + "]";
    }
    // WriteProperties deals with these two kinds itself before it asks for a value's text.
    case TTypeKind::Class:
    case TTypeKind::Method:
      break;
  }
  return {};
}

// Writes the form as the reader expects it. The constructor groups the components by the one that
// holds them; Write then goes down from the root, giving for each its header, properties, design
// position and inner objects before its 'end'. Write moves the text out, so a writer serves one
// call.
class FormWriter {
 public:
  explicit FormWriter(const TComponent& root) : root_(root) {
    // Every component root owns is written inside the one that holds it (its parent
    // component), in root's order; those held by no other are written at the top level.
    // One pass sorts them out, so the text is made in time linear in their number.
    for (int32_t i = 0; i < root_.ComponentCount(); ++i) {
      const TComponent* child = root_.Components(i);
      const TComponent* parent = child->GetParentComponent();
      children_[parent ? parent : &root_].push_back(child);
    }
  }

  std::string Write() {
    WriteObject(root_, 0);
    return std::move(out_);
  }

 private:
  void Line(int indent, std::string_view text) {
    out_.append(static_cast<size_t>(indent) * 2, ' ');
    out_ += text;
    out_ += '\n';
  }

  void WriteObject(const TComponent& c, int indent) {
    Line(indent,
         "object " + (c.Name().empty() ? std::string() : c.Name() + ": ") + std::string(c.ClassName()));
    WriteProperties(c, "", indent + 1, &c);
    WriteDesignPosition(c, indent + 1);
    if (const auto it = children_.find(&c); it != children_.end())
      for (const TComponent* child : it->second) WriteObject(*child, indent + 1);
    Line(indent, "end");
  }

  // Where a designer shows a component that is no control, as the classic format keeps it.
  void WriteDesignPosition(const TComponent& c, int indent) {
    // Undoes the packing of DesignInfo: 0x0010FFF8 gives left -8, as the low half is read as
    // signed, and top 16. A zero is left out, and so is a coordinate that the class declares as a
    // property.
    const auto info = static_cast<uint32_t>(c.DesignInfo());
    const auto left = static_cast<int16_t>(info & 0xFFFFu);
    const auto top = static_cast<int16_t>(info >> 16);
    if (left != 0 && !c.ClassType().FindProperty("Left")) Line(indent, "Left = " + IntToStr(left));
    if (top != 0 && !c.ClassType().FindProperty("Top")) Line(indent, "Top = " + IntToStr(top));
  }

  void WriteProperties(const TObject& object, const std::string& prefix, int indent,
                       const TComponent* component) {
    for (const TPropInfo* p : object.ClassType().Properties()) {
      if (!p->Stored || (p->IsStored && !p->IsStored(object))) continue;
      const std::string name = prefix + p->Name;
      if (p->Type->Kind == TTypeKind::Method) {
        // An event is written as the name of its handler, which only a component can supply, so
        // events of collection items are left out. The event must also still be assigned, or a
        // handler taken off since would be written.
        const std::string_view handler = component ? component->EventHandlerName(name) : std::string_view();
        if (!handler.empty() && p->EventAssigned && p->EventAssigned(object))
          Line(indent, name + " = " + std::string(handler));
        continue;
      }
      if (!p->Get) continue;
      const TValue v = p->Get(object);
      if (p->Type->Kind == TTypeKind::Class) {
        WriteObjectProperty(ValueAsObject(v), name, indent, component);
        continue;
      }
      // The reader does not touch a property the text leaves out, so only values that a new object
      // can be expected to hold are skipped. Without a declared default these are the empty string
      // and a zero Float; a zero Integer or a False is written.
      if (p->Default) {
        if (*p->Default == v) continue;
      } else if (p->Type->Kind == TTypeKind::String && ValueAsString(v).empty()) {
        continue;
      } else if (p->Type->Kind == TTypeKind::Float && ValueAsFloat(v) == 0.0) {
        continue;
      }
      Line(indent, name + " = " + ValueText(*p->Type, v));
    }
  }

  void WriteObjectProperty(const TObject* o, const std::string& name, int indent,
                           const TComponent* component) {
    if (!o) return;
    if (o->Is<TComponent>()) {
      const auto& referenced = static_cast<const TComponent&>(*o);
      // Only the name is written, as the component has a block of its own if the root owns it. One
      // without a name cannot be referred to, so its line is left out.
      if (!referenced.Name().empty()) Line(indent, name + " = " + referenced.Name());
      return;
    }
    if (o->Is<TStrings>()) {
      const auto& list = static_cast<const TStrings&>(*o);
      if (list.Count() == 0) return;
      Line(indent, name + ".Strings = (");
      // The closing bracket stands on the line of the last string, which is why an empty list had
      // to return before the opening line.
      for (int32_t i = 0; i < list.Count(); ++i)
        Line(indent + 1, Quote(list.Strings(i)) + (i + 1 == list.Count() ? ")" : ""));
      return;
    }
    if (o->Is<TCollection>()) {
      const auto& collection = static_cast<const TCollection&>(*o);
      if (collection.Count() == 0) return;
      Line(indent, name + " = <");
      for (int32_t i = 0; i < collection.Count(); ++i) {
        Line(indent + 1, "item");
        WriteProperties(*collection.Items(i), "", indent + 2, nullptr);
        Line(indent + 1, i + 1 == collection.Count() ? "end>" : "end");
      }
      return;
    }
    // Any other object is written through its own properties with its name in front: Color of Font
    // becomes Font.Color, the dotted path that ReadProperty follows. Objects inside it lengthen
    // the prefix further.
    WriteProperties(*o, name + ".", indent, component);
  }

  const TComponent& root_;
  std::unordered_map<const TComponent*, std::vector<const TComponent*>> children_;
  std::string out_;
};

}  // namespace

std::string WriteComponentText(const TComponent& root) {
  return FormWriter(root).Write();
}

}  // namespace quillon::rtl
