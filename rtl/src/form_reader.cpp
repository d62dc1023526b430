// Reading stored forms in the text form format.
#include <cstdint>
#include <vector>

#include "form_lexer.h"
#include "quillon/rtl/collection.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/rtl/format.h"
#include "quillon/rtl/properties.h"
#include "quillon/rtl/strings.h"

namespace quillon::rtl {
namespace {

using detail::FormLexer;
using detail::Token;
using detail::TokenKind;

// The three keywords open a block alike, and which of them was used is not kept.
bool IsObjectKeyword(const Token& t) {
  return t.Kind == TokenKind::Identifier &&
         (SameText(t.Text, "object") || SameText(t.Text, "inherited") || SameText(t.Text, "inline"));
}

// Reads a form with one token of lookahead: token_ is the next token not yet used, and the parsing
// methods start on their first token and leave token_ on the one after their last. A component is
// created, named and given its parent before its properties are read, while references to
// components declared later wait in pending_. A reader serves a single read, since created_ and
// pending_ are not emptied.
class FormReader {
 public:
  FormReader(TComponent& root, std::string_view text) : root_(root), lexer_(text) {}

  void Read() {
    Advance();
    try {
      ReadObject(nullptr);
      if (token_.Kind != TokenKind::End) Fail("Text after the final 'end'");
      // References come before any call of Loaded, so that each component finds the ones it names
      // already stored in its properties.
      ResolveReferences();
    } catch (...) {
      // Take back what this read created, so that a failed read leaves nothing behind.
      for (auto it = created_.rbegin(); it != created_.rend(); ++it) delete *it;
      root_.SetStateFlag(TComponentStateFlag::csReading, false);
      root_.SetStateFlag(TComponentStateFlag::csLoading, false);
      throw;
    }
    root_.Loaded();
    for (TComponent* c : created_) c->Loaded();
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EReadError(Format("Line %d: %s", {token_.Line, what}));
  }
  void Advance() { token_ = lexer_.Next(); }
  bool AtSymbol(char c) const { return token_.Kind == TokenKind::Symbol && token_.Text[0] == c; }
  bool AtWord(std::string_view w) const {
    return token_.Kind == TokenKind::Identifier && SameText(token_.Text, w);
  }
  void Expect(char c) {
    if (!AtSymbol(c)) Fail(Format("'%s' expected", {std::string(1, c)}));
    Advance();
  }
  // Takes the text out of token_ by move, which is in order only because Advance replaces the
  // token at once.
  std::string Identifier(const char* what) {
    if (token_.Kind != TokenKind::Identifier) Fail(Format("%s expected", {what}));
    std::string s = std::move(token_.Text);
    Advance();
    return s;
  }

  // Objects and collections nest by recursion; a text nested deeper than any form is
  // refused before it can exhaust the stack.
  static constexpr int kMaxNesting = 256;
  // Counts one level for as long as it lives, so the count also falls when an exception leaves
  // ReadObject or ReadCollection, which share it. 256 levels are accepted and the 257th is
  // refused. The constructor refuses before it counts, because the destructor does not run for an
  // object whose constructor threw.
  class Nesting {
   public:
    explicit Nesting(FormReader& reader) : reader_(reader) {
      if (reader_.nesting_ >= kMaxNesting)
        reader_.Fail(Format("Objects nested deeper than %d levels", {kMaxNesting}));
      ++reader_.nesting_;
    }
    ~Nesting() { --reader_.nesting_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    FormReader& reader_;
  };

  // object Name: TClass <properties> <objects> end. `parent` is null for the root.
  void ReadObject(TComponent* parent) {
    const Nesting nesting(*this);
    if (!IsObjectKeyword(token_)) Fail("'object' expected");
    const int header_line = token_.Line;
    Advance();
    std::string name = Identifier("Component name");
    std::string class_name;
    if (AtSymbol(':')) {
      Advance();
      class_name = Identifier("Class name");
    } else {
      class_name.swap(name);  // "object TClass" names no component
    }
    TComponent* component = nullptr;
    if (!parent) {
      // The root exists already, so the text can only confirm its class, not choose it.
      if (!SameText(class_name, root_.ClassName()))
        FailAt(header_line, Format("The text describes a %s, not a %s", {class_name, root_.ClassName()}));
      component = &root_;
    } else {
      const TClass* cls = FindClass(class_name);
      if (!cls) FailAt(header_line, Format("Class %s not found", {class_name}));
      // The root owns every component the text creates, however deep its block; the nesting sets
      // only the parent component. So a search of the root alone is enough to find a component by
      // name.
      component = cls->CreateComponent(&root_);
      if (!component) FailAt(header_line, Format("Class %s cannot be created by a form", {class_name}));
      // Recorded before the name and the parent are set, since a failure there must already find
      // the component in the rollback of Read.
      created_.push_back(component);
    }
    // csReading is taken off at this object's own 'end'. csLoading is not, because references to
    // later components and the call of Loaded are still to come.
    component->SetStateFlag(TComponentStateFlag::csLoading, true);
    component->SetStateFlag(TComponentStateFlag::csReading, true);
    try {
      component->SetName(name);
    } catch (const EReadError&) {
      throw;
    } catch (const Exception& e) {
      // The component refused the name without knowing where it stands in the text, so the error
      // is thrown anew with the line of the header.
      throw EReadError(Format("Line %d: %s", {header_line, e.Message()}));
    }
    if (parent) {
      // Children of the root are exempt from the check below: the writer puts a component without
      // a parent component directly under the root, so it keeps its place all the same.
      component->SetParentComponent(parent);
      // A component that cannot stay inside the block that encloses it (a control inside a
      // non-visual component, a non-visual one inside a control) would be written back
      // somewhere else: refused, so that every form read writes back as it was.
      if (parent != &root_ && component->GetParentComponent() != parent)
        FailAt(header_line,
               Format("A %s cannot be held by a %s", {component->ClassName(), parent->ClassName()}));
    }

    while (!AtWord("end")) {
      if (token_.Kind == TokenKind::End) Fail(Format("'end' expected for object %s", {name}));
      if (IsObjectKeyword(token_))
        ReadObject(component);
      else
        ReadProperty(*component, *component);
    }
    Advance();
    component->SetStateFlag(TComponentStateFlag::csReading, false);
  }

  // Name(.Name)* = value, applied to `target` (a component or a collection item);
  // `component` is the component whose events the property may name.
  void ReadProperty(TObject& target, TComponent* component) {
    const int line = token_.Line;
    std::string path = Identifier("Property name");
    size_t last_start = 0;  // where the last name of the path begins
    while (AtSymbol('.')) {
      Advance();
      path += '.';
      last_start = path.size();
      path += Identifier("Property name");
    }
    Expect('=');
    TObject* object = &target;
    // For Font.Color last_start is 5: one pass looks up Font and moves on to the object it holds,
    // then start becomes 5 and the loop ends. Each name before the last must be a readable
    // property that holds an object. A dot is found on each pass, because start is still before
    // last_start.
    for (size_t start = 0; start < last_start;) {
      const size_t dot = path.find('.', start);
      const TPropInfo* p =
          FindProperty(object->ClassType(), std::string_view(path).substr(start, dot - start));
      if (!p || p->Type->Kind != TTypeKind::Class || !p->Get)
        FailAt(line, Format("Property %s does not exist", {path}));
      object = ValueAsObject(p->Get(*object));
      if (!object) FailAt(line, Format("Property %s does not exist", {path}));
      start = dot + 1;
    }
    const std::string_view last = std::string_view(path).substr(last_start);
    // The content of a string list is taken before any property lookup: Items.Strings reaches the
    // list through Items, and the bracketed strings then fill it.
    if (object->Is<TStrings>() && SameText(last, "Strings")) {
      ReadStrings(static_cast<TStrings&>(*object));
      return;
    }
    const TPropInfo* p = FindProperty(object->ClassType(), last);
    // A declared Left or Top wins, as this is tried only after the lookup failed. A dotted path
    // does not qualify, nor does a collection item, for which component is null.
    if (!p && last_start == 0 && object == component && (SameText(last, "Left") || SameText(last, "Top"))) {
      ReadDesignPosition(*component, SameText(last, "Top"), line);
      return;
    }
    if (!p) FailAt(line, Format("Property %s does not exist", {path}));
    ReadValue(*object, *p, path, line, component);
  }

  // The class's property `name` (letter case ignored). A written form holds each object's properties
  // in the order the class declares them, so the search goes on from the one found last, which makes
  // it a step or two per line instead of a pass over every property of the class.
  const TPropInfo* FindProperty(const TClass& cls, std::string_view name) {
    // The search starts at the hint and wraps round: with 10 properties and a hint of 7 it tries
    // 7, 8, 9 and then 0 to 6. A different class, or a hint past the last property, starts at 0.
    // Names in any order are therefore still found; the hint only shortens the way.
    const std::vector<const TPropInfo*>& all = cls.Properties();
    const size_t start = &cls == hint_class_ && hint_next_ < all.size() ? hint_next_ : 0;
    for (size_t k = 0; k < all.size(); ++k) {
      const size_t i = start + k < all.size() ? start + k : start + k - all.size();
      if (SameText(all[i]->Name, name)) {
        hint_class_ = &cls;
        hint_next_ = i + 1;
        return all[i];
      }
    }
    return nullptr;
  }
  void ReadProperty(TObject& target, TComponent& component) { ReadProperty(target, &component); }

  // Left or Top of a component that is no control: where the designer shows it (DesignInfo).
  void ReadDesignPosition(TComponent& component, bool top, int line) {
    if (token_.Kind != TokenKind::Integer) BadValue(top ? "Top" : "Left", line);
    const int64_t v = token_.Integer;
    if (v < INT16_MIN || v > INT16_MAX)
      FailAt(line, Format("Value %d out of range for property %s", {v, top ? "Top" : "Left"}));
    Advance();
    // DesignInfo holds Left in its low 16 bits and Top in its high 16, both signed, hence the
    // range check above. Left = -8 becomes the half 0xFFF8, and Top = 16 then makes the whole
    // 0x0010FFF8. The step through uint16_t keeps the sign bits of a negative value out of the
    // other half.
    const auto info = static_cast<uint32_t>(component.DesignInfo());
    const auto half = static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(v)));
    component.SetDesignInfo(
        static_cast<int32_t>(top ? (info & 0xFFFFu) | (half << 16) : (info & 0xFFFF0000u) | half));
  }
  // For errors found once token_ may have moved on: the caller passes the line it noted at the
  // start of the object or property.
  [[noreturn]] void FailAt(int line, const std::string& what) const {
    throw EReadError(Format("Line %d: %s", {line, what}));
  }

  void ReadStrings(TStrings& list) {
    Expect('(');
    // The text gives the whole content, so earlier strings go first, and () leaves the list empty.
    list.Clear();
    while (!AtSymbol(')')) {
      if (token_.Kind != TokenKind::String) Fail("String expected in the list");
      list.Add(token_.Text);
      Advance();
    }
    Advance();
  }

  // Single values and references end here and need a setter. String lists and collections are
  // filled in place instead, so they also work for a property that has none.
  void Store(TObject& object, const TPropInfo& p, const std::string& path, int line, const TValue& v) {
    if (!p.Set) FailAt(line, Format("Property %s is read-only", {path}));
    p.Set(object, v);
  }

  [[noreturn]] void BadValue(const std::string& path, int line) const {
    FailAt(line, Format("Invalid value for property %s", {path}));
  }

  // The property's type chooses the case and the token must fit it: 5 for a Float property is
  // stored as 5.0, because integer tokens carry a Float value too, while a quoted 'True' for a
  // Boolean is refused. The path and line serve the error messages, and the path also the record
  // of event handlers.
  void ReadValue(TObject& object, const TPropInfo& p, const std::string& path, int line,
                 TComponent* component) {
    const TTypeInfo& type = *p.Type;
    switch (type.Kind) {
      case TTypeKind::Integer: {
        int64_t v = 0;
        if (token_.Kind == TokenKind::Integer) {
          v = token_.Integer;
        } else if (token_.Kind == TokenKind::Identifier && type.IdentToInt) {
          // Some Integer types also take names; the number found for a name passes the same range
          // check as one written out.
          auto found = type.IdentToInt(token_.Text);
          if (!found) BadValue(path, line);
          v = *found;
        } else {
          BadValue(path, line);
        }
        if (v < type.MinValue || v > type.MaxValue)
          FailAt(line, Format("Value %d out of range for property %s", {v, path}));
        Advance();
        Store(object, p, path, line, v);
        return;
      }
      case TTypeKind::Boolean: {
        if (!AtWord("True") && !AtWord("False")) BadValue(path, line);
        const bool v = AtWord("True");
        Advance();
        Store(object, p, path, line, v);
        return;
      }
      case TTypeKind::Float: {
        if (token_.Kind != TokenKind::Integer && token_.Kind != TokenKind::Float) BadValue(path, line);
        const double v = token_.Float;
        Advance();
        Store(object, p, path, line, v);
        return;
      }
      case TTypeKind::String: {
        if (token_.Kind != TokenKind::String) BadValue(path, line);
        std::string v = token_.Text;
        Advance();
        Store(object, p, path, line, std::move(v));
        return;
      }
      case TTypeKind::Enumeration: {
        const int ordinal = token_.Kind == TokenKind::Identifier ? type.IndexOfName(token_.Text) : -1;
        if (ordinal < 0) BadValue(path, line);
        Advance();
        Store(object, p, path, line, static_cast<int64_t>(ordinal));
        return;
      }
      case TTypeKind::Set: {
        Expect('[');
        // Each name sets the bit of its ordinal: [a, c] over the names a, b, c sets bits 0 and 2,
        // which makes 5. [] gives 0, a name given twice counts once, and a comma before the
        // closing bracket is accepted.
        int64_t bits = 0;
        while (!AtSymbol(']')) {
          const int ordinal =
              token_.Kind == TokenKind::Identifier ? type.ElementType->IndexOfName(token_.Text) : -1;
          if (ordinal < 0) BadValue(path, line);
          bits |= int64_t{1} << ordinal;
          Advance();
          if (AtSymbol(','))
            Advance();
          else if (!AtSymbol(']'))
            BadValue(path, line);
        }
        Advance();
        Store(object, p, path, line, bits);
        return;
      }
      case TTypeKind::Class: {
        if (AtSymbol('<')) {
          // The object must already hold the collection, which is reached through the getter; the
          // text never creates one.
          TObject* held = p.Get ? ValueAsObject(p.Get(object)) : nullptr;
          if (!held || !held->Is<TCollection>()) BadValue(path, line);
          ReadCollection(static_cast<TCollection&>(*held));
          return;
        }
        if (token_.Kind == TokenKind::Identifier) {
          // Tested before the search by name, so this word always clears the property, even if a
          // component bears it as its name.
          if (AtWord("nil")) {
            Advance();
            Store(object, p, path, line, static_cast<TObject*>(nullptr));
            return;
          }
          // A component named later in the text (a label's partner declared after it) is
          // stored once the whole text has been read. Only components wait so: they live
          // until the read ends, where a collection item may be cleared away before then.
          if (TComponent* referenced = FindReferenced(token_.Text)) {
            StoreReference(object, p, path, line, *referenced);
          } else if (object.Is<TComponent>()) {
            // Checked now, so that a read-only property is reported where it is met and not only
            // after the whole text.
            if (!p.Set) FailAt(line, Format("Property %s is read-only", {path}));
            pending_.push_back(PendingReference{&object, &p, path, line, token_.Text});
          } else {
            FailAt(line, Format("Component %s not found", {token_.Text}));
          }
          Advance();
          return;
        }
        BadValue(path, line);
      }
      case TTypeKind::Method: {
        if (token_.Kind != TokenKind::Identifier) BadValue(path, line);
        const std::string handler = token_.Text;
        // The handler is looked up on the root, whichever component the event belongs to.
        TNotifyEvent event = root_.MethodAddress(handler);
        if (!event) FailAt(line, Format("Method %s not found in %s", {handler, root_.ClassName()}));
        Advance();
        p.SetEvent(object, std::move(event));
        // The name is kept beside the event because the writer takes the text for an event from
        // EventHandlerName.
        if (component && &object == component) component->SetEventHandlerName(path, handler);
        return;
      }
    }
    BadValue(path, line);
  }

  // The root is compared first, so that a component can refer to the very form it is read into.
  TComponent* FindReferenced(std::string_view name) const {
    if (SameText(name, root_.Name())) return &root_;
    return root_.FindComponent(name);
  }

  void StoreReference(TObject& object, const TPropInfo& p, const std::string& path, int line,
                      TComponent& referenced) {
    // A component of the wrong class is refused here, for early and late references alike; a type
    // without ClassOf accepts any component.
    if (p.Type->ClassOf && !referenced.InheritsFrom(p.Type->ClassOf())) BadValue(path, line);
    Store(object, p, path, line, static_cast<TObject*>(&referenced));
  }

  // Runs after the last token, when all components of the text exist and have their names. A name
  // still unknown now is an error, reported at the line of the property that used it.
  void ResolveReferences() {
    for (const PendingReference& r : pending_) {
      TComponent* referenced = FindReferenced(r.name);
      if (!referenced) FailAt(r.line, Format("Component %s not found", {r.name}));
      StoreReference(*r.object, *r.property, r.path, r.line, *referenced);
    }
  }

  void ReadCollection(TCollection& collection) {
    const Nesting nesting(*this);
    Expect('<');
    // Items already there are dropped, so the text gives the whole content and <> leaves the
    // collection empty.
    collection.Clear();
    while (!AtSymbol('>')) {
      if (!AtWord("item")) Fail("'item' expected");
      Advance();
      TCollectionItem* item = collection.Add();
      while (!AtWord("end")) {
        if (token_.Kind == TokenKind::End) Fail("'end' expected for a collection item");
        // With a null component no handler name is recorded for an item's event, and Left and Top
        // are no design position.
        ReadProperty(*item, nullptr);
      }
      Advance();
    }
    Advance();
    // Add came before the item's properties were read, so the collection is told once more when
    // all of them are set.
    collection.Changed();
  }

  TComponent& root_;
  FormLexer lexer_;
  Token token_;
  // In text order. The root owns these components; the reader deletes them only when the read
  // fails.
  std::vector<TComponent*> created_;
  int nesting_ = 0;
  const TClass* hint_class_ = nullptr;  // the class of the property found last
  size_t hint_next_ = 0;                // and the place after it in the class's properties
  // What StoreReference needs after the text has been read. The strings are copies, as the path
  // and the token they come from are gone by then. The object is always a component, which lives
  // until the read ends.
  struct PendingReference {
    TObject* object;
    const TPropInfo* property;
    std::string path;
    int line;
    std::string name;
  };
  std::vector<PendingReference> pending_;
};

}  // namespace

void ReadComponentText(TComponent& root, std::string_view text) {
  FormReader(root, text).Read();
}

// The first tokens are read twice: here only to learn which class to create, then again by
// ReadComponentText, which starts from the beginning of the text and checks it in full. If that
// read throws, the unique_ptr frees the new root.
std::unique_ptr<TComponent> CreateComponentFromText(std::string_view text, TComponent* owner) {
  detail::FormLexer lexer(text);
  Token t = lexer.Next();
  if (!IsObjectKeyword(t)) throw EReadError(Format("Line %d: 'object' expected", {t.Line}));
  Token name = lexer.Next();
  Token next = lexer.Next();
  std::string class_name = name.Text;
  // In "object TMain" the word after the keyword is the class itself. The token in next then
  // belongs to the body and can be dropped, because the second read has its own lexer.
  if (next.Kind == TokenKind::Symbol && next.Text == ":") class_name = lexer.Next().Text;
  const TClass* cls = FindClass(class_name);
  if (!cls) throw EReadError(Format("Line %d: Class %s not found", {t.Line, class_name}));
  std::unique_ptr<TComponent> root(cls->CreateComponent(owner));
  if (!root) throw EReadError(Format("Line %d: Class %s cannot be created by a form", {t.Line, class_name}));
  ReadComponentText(*root, text);
  return root;
}

}  // namespace quillon::rtl
