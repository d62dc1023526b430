/*
 * Keeps one shared list of class pointers behind a mutex, added to by registration, searched by
 * name and thinned by a predicate.
 */
#include <mutex>
#include <vector>

#include "quillon/rtl/form_stream.h"

namespace quillon::rtl {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<const TClass*> classes;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterClass(const TClass& cls) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  for (const TClass* c : r.classes)
    if (c == &cls) return;
  r.classes.push_back(&cls);
}

void RegisterClasses(std::initializer_list<const TClass*> classes) {
  for (const TClass* c : classes) RegisterClass(*c);
}

// The predicate runs with the mutex held, so it must not call back into these functions:
// std::mutex is not recursive.
void UnregisterClassesIf(const std::function<bool(const TClass&)>& remove) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.classes, [&](const TClass* c) { return remove(*c); });
}

const TClass* FindClass(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // Of two classes with the same name, the one registered first is found.
  for (const TClass* c : r.classes)
    if (SameText(c->ClassName(), name)) return c;
  return nullptr;
}

}  // namespace quillon::rtl
