// The component palette: the pages a designer offers components on, and their classes.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/designtime_export.h"
#include "quillon/rtl/object.h"

namespace quillon::designtime {

struct QUILLON_DESIGNTIME_EXPORT TPalettePage {
  std::string Name;
  std::vector<const rtl::TClass*> Classes;
};

// Puts `ComponentClasses` on the palette page `Page`, in list order, after the classes the
// page holds already; a page is made when first named, after the pages made before. A class
// that is on the palette already stays where it was first put. The classes also become
// known to the form reader (RegisterClass).
QUILLON_DESIGNTIME_EXPORT void RegisterComponents(std::string_view Page,
                                                  std::initializer_list<const rtl::TClass*> ComponentClasses);

// The palette as it stands: its pages in the order first named.
QUILLON_DESIGNTIME_EXPORT std::vector<TPalettePage> PalettePages();

// Takes every class for which `remove` says true off the palette (a package being
// unloaded); a page left empty goes too.
QUILLON_DESIGNTIME_EXPORT void UnregisterPaletteClassesIf(
    const std::function<bool(const rtl::TClass&)>& remove);

}  // namespace quillon::designtime
