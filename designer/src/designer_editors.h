// The editors the designer brings of its own, for the framework's kinds of property that the
// design-time layer leaves to a designer's windows.
#pragma once

namespace quillon::designer {

// Binds TStringListProperty to every string-list property and TCollectionProperty to every
// collection property, for any component class (the least specific bindings, so that an
// editor a package binds wins). Calling it again is harmless.
void RegisterDesignerEditors();

}  // namespace quillon::designer
