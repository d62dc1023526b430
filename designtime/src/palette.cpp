/*
 * Keeps the palette, one shared list of named pages with the classes offered on each. Registration
 * adds classes under the mutex and then passes them to the runtime's class registry. Readers get a
 * copy of the pages, and unloading removes classes through a predicate.
 */
#include "quillon/designtime/palette.h"

#include <algorithm>
#include <mutex>

#include "module_unload.h"
#include "quillon/rtl/form_stream.h"

namespace quillon::designtime {
namespace {

struct Palette {
  std::mutex mutex;
  std::vector<TPalettePage> pages;
};

Palette& ThePalette() {
  static Palette palette;
  return palette;
}

// Searches every page, so a class stays on the page that listed it first.
bool OnPalette(const std::vector<TPalettePage>& pages, const rtl::TClass* cls) {
  return std::ranges::any_of(
      pages, [&](const TPalettePage& p) { return std::ranges::find(p.Classes, cls) != p.Classes.end(); });
}

}  // namespace

void RegisterComponents(std::string_view Page, std::initializer_list<const rtl::TClass*> ComponentClasses) {
  WatchModuleUnloads();
  Palette& palette = ThePalette();
  {
    // The inner block releases the mutex before rtl::RegisterClass is called below.
    std::lock_guard lock(palette.mutex);
    auto page = std::ranges::find_if(palette.pages, [&](const TPalettePage& p) { return p.Name == Page; });
    if (page == palette.pages.end()) page = palette.pages.insert(page, TPalettePage{std::string(Page), {}});
    for (const rtl::TClass* cls : ComponentClasses)
      if (cls && !OnPalette(palette.pages, cls)) page->Classes.push_back(cls);
  }
  for (const rtl::TClass* cls : ComponentClasses)
    if (cls) rtl::RegisterClass(*cls);
}

std::vector<TPalettePage> PalettePages() {
  Palette& palette = ThePalette();
  std::lock_guard lock(palette.mutex);
  return palette.pages;
}

void UnregisterPaletteClassesIf(const std::function<bool(const rtl::TClass&)>& remove) {
  Palette& palette = ThePalette();
  std::lock_guard lock(palette.mutex);
  for (TPalettePage& p : palette.pages)
    std::erase_if(p.Classes, [&](const rtl::TClass* c) { return remove(*c); });
  // A page left empty is dropped; registering under its name later appends it at the end.
  std::erase_if(palette.pages, [](const TPalettePage& p) { return p.Classes.empty(); });
}

}  // namespace quillon::designtime
