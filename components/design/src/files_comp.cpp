/*
 * Connects the three file components to the form designer. The editors forward to the shared
 * helpers of unit_editors.h, and Register hands their descriptors to the registry, bound by
 * property type rather than by component class.
 */
#include "quillon/design/files_comp.h"

#include "quillon/designtime/editor_registry.h"
#include "quillon/designtime/palette.h"
#include "quillon/f_operation.h"
#include "quillon/file_properties.h"
#include "quillon/find_files.h"
#include "quillon/rtl/file_name.h"
#include "quillon/rtl/properties.h"
#include "unit_editors.h"

namespace quillon::FilesComp {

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
  designtime::RegisterComponents(
      design::kPalettePage,
      {&TFOperation::StaticClass(), &TFindFiles::StaticClass(), &TFileProperties::StaticClass()});
  // A null class and an empty name restrict nothing but the type, so this reaches TFileName
  // properties of components from other units too.
  designtime::RegisterPropertyEditor(&rtl::FileNameTypeInfo(), nullptr, "", &FileNamePropertyClass());
  // Here the special type TAboutString does the narrowing that a class does in the sibling units;
  // with std::string and a null class, every string property named About would match.
  designtime::RegisterPropertyEditor(&rtl::ValueTraits<rtl::TAboutString>::Type(), nullptr, "About",
                                     &AboutPropertyClass());
}

}  // namespace quillon::FilesComp
