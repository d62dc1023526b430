#include "quillon/designtime/editor_registry.h"

#include <limits>
#include <mutex>
#include <unordered_map>

#include "module_unload.h"
#include "quillon/designtime/standard_editors.h"

namespace quillon::designtime {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<TEditorBinding> bindings;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// How many steps up from `cls` lead to `ancestor`, or -1 when it is none of its ancestors.
int Distance(const rtl::TClass& cls, const rtl::TClass& ancestor) {
  int steps = 0;
  for (const rtl::TClass* c = &cls; c; c = c->ClassParent(), ++steps)
    if (c == &ancestor) return steps;
  return -1;
}

bool TypeFits(const rtl::TTypeInfo& bound, const rtl::TTypeInfo& type) {
  if (&bound == &type) return true;
  // An editor bound to an object type serves that class's descendants too.
  return bound.Kind == rtl::TTypeKind::Class && type.Kind == rtl::TTypeKind::Class && bound.ClassOf &&
         type.ClassOf && type.ClassOf().InheritsFrom(bound.ClassOf());
}

// How specific a fitting binding is: smaller is more specific, compared in this order.
struct Specificity {
  int class_distance;  // the number of steps to the bound class; no class counts as farthest
  int no_name;         // 0 with a property name, 1 without
  auto operator<=>(const Specificity&) const = default;
};

}  // namespace

void RegisterPropertyEditor(const rtl::TTypeInfo* PropertyType, const rtl::TClass* ComponentClass,
                            std::string_view PropertyName, const TPropertyEditorClass* EditorClass) {
  if (!PropertyType || !EditorClass) return;
  WatchModuleUnloads();
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.bindings.push_back(TEditorBinding{PropertyType, ComponentClass, std::string(PropertyName), EditorClass});
}

const TPropertyEditorClass* FindRegisteredEditor(const rtl::TPropInfo& Prop,
                                                 const rtl::TClass& ComponentClass) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  const TPropertyEditorClass* best = nullptr;
  Specificity best_rank{};
  for (const TEditorBinding& b : r.bindings) {
    if (!TypeFits(*b.PropertyType, *Prop.Type)) continue;
    int distance = std::numeric_limits<int>::max();
    if (b.ComponentClass) {
      distance = Distance(ComponentClass, *b.ComponentClass);
      if (distance < 0) continue;
    }
    if (!b.PropertyName.empty() && !rtl::SameText(b.PropertyName, Prop.Name)) continue;
    const Specificity rank{distance, b.PropertyName.empty() ? 1 : 0};
    if (!best || rank <= best_rank) {  // "<=": of equals, the later registration
      best = b.EditorClass;
      best_rank = rank;
    }
  }
  return best;
}

const TPropertyEditorClass& GetEditorClass(const rtl::TPropInfo& Prop, const rtl::TClass& ComponentClass) {
  if (const TPropertyEditorClass* bound = FindRegisteredEditor(Prop, ComponentClass)) return *bound;
  return StandardEditorClass(Prop);
}

std::vector<std::unique_ptr<TPropertyEditor>> GetComponentProperties(
    const std::vector<rtl::TPersistent*>& Selection, IDesigner* Designer) {
  std::vector<std::unique_ptr<TPropertyEditor>> lines;
  if (Selection.empty()) return lines;
  // The selection's classes, each once: a selection of thousands of objects of a few classes
  // looks each property and its editor up once per class, not once per object.
  std::vector<const rtl::TClass*> classes;
  std::vector<size_t> class_of(Selection.size());
  std::unordered_map<const rtl::TClass*, size_t> class_index;
  for (size_t i = 0; i < Selection.size(); ++i) {
    const rtl::TClass* cls = &Selection[i]->ClassType();
    const auto [it, added] = class_index.try_emplace(cls, classes.size());
    if (added) classes.push_back(cls);
    class_of[i] = it->second;
  }
  const bool several = Selection.size() > 1;
  std::vector<const rtl::TPropInfo*> found(classes.size());
  for (const rtl::TPropInfo* first : classes.front()->Properties()) {
    const TPropertyEditorClass& cls = GetEditorClass(*first, *classes.front());
    found[0] = first;
    bool shared = true;
    for (size_t c = 1; c < classes.size() && shared; ++c) {
      found[c] = classes[c]->FindProperty(first->Name);
      shared = found[c] && found[c]->Type == first->Type && &GetEditorClass(*found[c], *classes[c]) == &cls;
    }
    if (!shared) continue;
    std::vector<TInstProp> props;
    props.reserve(Selection.size());
    for (size_t i = 0; i < Selection.size(); ++i) props.push_back({Selection[i], found[class_of[i]]});
    std::unique_ptr<TPropertyEditor> editor = TPropertyEditor::Make(cls, Designer, std::move(props));
    if (several && !editor->GetAttributes().Contains(TPropertyAttribute::paMultiSelect)) continue;
    lines.push_back(std::move(editor));
  }
  return lines;
}

void UnregisterPropertyEditorsIf(const std::function<bool(const TEditorBinding&)>& remove) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.bindings, remove);
}

std::vector<TEditorBinding> PropertyEditorBindings() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  return r.bindings;
}

}  // namespace quillon::designtime
