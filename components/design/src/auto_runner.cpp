/*
 * Connects TAutoRunner to the form designer. Register puts the class on the palette and ties its
 * About property to an editor whose answers all come from the shared helpers of unit_editors.h.
 */
#include "quillon/design/auto_runner.h"

#include "quillon/auto_runner.h"
#include "quillon/designtime/editor_registry.h"
#include "quillon/designtime/palette.h"
#include "quillon/rtl/properties.h"
#include "unit_editors.h"

namespace quillon::AutoRunner {

void TAboutProperty::Edit() {
  design::ShowVersionMessage(design::kVersion10, *this);
}
designtime::TPropertyAttributes TAboutProperty::GetAttributes() {
  return design::AboutAttributes();
}
std::string TAboutProperty::GetValue() {
  return std::string(design::kAboutValue);
}

const designtime::TPropertyEditorClass& AboutPropertyClass() {
  // Static, so the reference returned here and the pointer Register hands over stay valid after
  // the call.
  static constexpr designtime::TPropertyEditorClass cls =
      designtime::EditorClassOf<TAboutProperty>("TAboutProperty");
  return cls;
}

void Register() {
  designtime::RegisterComponents(design::kPalettePage, {&TAutoRunner::StaticClass()});
  designtime::RegisterPropertyEditor(&rtl::ValueTraits<std::string>::Type(), &TAutoRunner::StaticClass(),
                                     "About", &AboutPropertyClass());
}

}  // namespace quillon::AutoRunner
