/*
 * Removes from the palette and the editor bindings whatever belongs to a module being unloaded,
 * matching each registered pointer to the module it lies in.
 */
#include "module_unload.h"

#include "quillon/designtime/editor_registry.h"
#include "quillon/designtime/palette.h"
#include "quillon/platform/modules.h"

namespace quillon::designtime {
namespace {

void ForgetModule(platform::HMODULE module) {
  auto in_module = [module](const void* p) { return p != nullptr && platform::FindHInstance(p) == module; };
  UnregisterPaletteClassesIf([&](const rtl::TClass& c) { return in_module(&c); });
  UnregisterPropertyEditorsIf([&](const TEditorBinding& b) {
    return in_module(b.EditorClass) || in_module(b.ComponentClass) || in_module(b.PropertyType);
  });
}

}  // namespace

void WatchModuleUnloads() {
  // A function-local static is initialized once, even with concurrent callers, so the callback is
  // added a single time.
  [[maybe_unused]] static const bool watching = (platform::AddModuleUnloadProc(&ForgetModule), true);
}

}  // namespace quillon::designtime
