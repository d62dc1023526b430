/*
 * Connects TCRC to the form designer with two property editors, one for About and one for file
 * names. Both classes only forward to the shared helpers of unit_editors.h; Register hands their
 * class descriptors to the designer's registry.
 */
#include "quillon/design/crc.h"

#include "quillon/crc.h"
#include "quillon/designtime/editor_registry.h"
#include "quillon/designtime/palette.h"
#include "quillon/rtl/file_name.h"
#include "quillon/rtl/properties.h"
#include "unit_editors.h"

namespace quillon::CRC {

void TAboutProperty::Edit() {
  design::ShowVersionMessage(design::kVersion10, *this);
}
designtime::TPropertyAttributes TAboutProperty::GetAttributes() {
  return design::AboutAttributes();
}
std::string TAboutProperty::GetValue() {
  return std::string(design::kAboutValue);
}

void TFileNameProperty::Edit() {
  design::EditFileName(*this);
}
designtime::TPropertyAttributes TFileNameProperty::GetAttributes() {
  return design::FileNameAttributes();
}

const designtime::TPropertyEditorClass& AboutPropertyClass() {
  // One static object, so the address Register passes on outlives the call.
  static constexpr designtime::TPropertyEditorClass cls =
      designtime::EditorClassOf<TAboutProperty>("TAboutProperty");
  return cls;
}

const designtime::TPropertyEditorClass& FileNamePropertyClass() {
  static constexpr designtime::TPropertyEditorClass cls =
      designtime::EditorClassOf<TFileNameProperty>("TFileNameProperty");
  return cls;
}

void Register() {
  designtime::RegisterComponents(design::kPalettePage, {&TCRC::StaticClass()});
  // The empty name leaves the property name open: the type TFileName and the class TCRC decide.
  // The About line below needs its name, as plain strings are common.
  designtime::RegisterPropertyEditor(&rtl::FileNameTypeInfo(), &TCRC::StaticClass(), "",
                                     &FileNamePropertyClass());
  designtime::RegisterPropertyEditor(&rtl::ValueTraits<std::string>::Type(), &TCRC::StaticClass(), "About",
                                     &AboutPropertyClass());
}

}  // namespace quillon::CRC
