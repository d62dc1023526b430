/*
 * Connects the two drive pickers to the form designer. One About editor serves both, forwarding to
 * the shared helpers of unit_editors.h with the 1.5 version text; Register places the pickers on
 * the palette and binds the editor.
 */
#include "quillon/design/drives.h"

#include "quillon/designtime/editor_registry.h"
#include "quillon/designtime/palette.h"
#include "quillon/drives.h"
#include "quillon/rtl/properties.h"
#include "unit_editors.h"

namespace quillon::Drives {

void TAboutProperty::Edit() {
  design::ShowVersionMessage(design::kVersion15, *this);
}
designtime::TPropertyAttributes TAboutProperty::GetAttributes() {
  return design::AboutAttributes();
}
std::string TAboutProperty::GetValue() {
  return std::string(design::kAboutValue);
}

const designtime::TPropertyEditorClass& AboutPropertyClass() {
  static constexpr designtime::TPropertyEditorClass cls =
      designtime::EditorClassOf<TAboutProperty>("TAboutProperty");
  return cls;
}

void Register() {
  designtime::RegisterComponents(design::kPalettePage,
                                 {&TDrivesComboBox::StaticClass(), &TDrivesListBox::StaticClass()});
  // Each binding names one exact class, so a further picker needs its own call as well as an entry
  // in the palette list above. Both calls share one editor descriptor.
  const rtl::TTypeInfo* string_type = &rtl::ValueTraits<std::string>::Type();
  designtime::RegisterPropertyEditor(string_type, &TDrivesComboBox::StaticClass(), "About",
                                     &AboutPropertyClass());
  designtime::RegisterPropertyEditor(string_type, &TDrivesListBox::StaticClass(), "About",
                                     &AboutPropertyClass());
}

}  // namespace quillon::Drives
