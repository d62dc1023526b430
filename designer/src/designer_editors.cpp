/*
 * Registers the designer's own string-list and collection property editors with the design-time
 * registry, once per process.
 */
#include "designer_editors.h"

#include "collection_editor.h"
#include "quillon/designtime/editor_registry.h"
#include "quillon/rtl/properties.h"
#include "quillon/rtl/strings.h"
#include "string_list_editor.h"

namespace quillon::designer {

void RegisterDesignerEditors() {
  // The string-list binding stands for both: finding it means an earlier call ran, so a repeat
  // adds no duplicates.
  for (const designtime::TEditorBinding& b : designtime::PropertyEditorBindings())
    if (b.EditorClass == &StringListPropertyClass()) return;
  designtime::RegisterPropertyEditor(&rtl::ValueTraits<rtl::TStrings*>::Type(), nullptr, "",
                                     &StringListPropertyClass());
  designtime::RegisterPropertyEditor(&rtl::ValueTraits<rtl::TCollection*>::Type(), nullptr, "",
                                     &CollectionPropertyClass());
}

}  // namespace quillon::designer
