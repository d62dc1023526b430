// Design-time support of the unit FilesComp (TFOperation, TFindFiles, TFileProperties).
#pragma once

#include "quillon/components_design_export.h"
#include "quillon/designtime/property_editor.h"

namespace quillon::FilesComp {

// The About line: reads "About...", cannot be typed into, and its ellipsis button shows the
// unit's version message for the component's class.
class QUILLON_COMPONENTS_DESIGN_EXPORT TAboutProperty : public designtime::TPropertyEditor {
 public:
  void Edit() override;
  designtime::TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

// File-name properties: the ellipsis button picks a file with the file-open dialog.
class QUILLON_COMPONENTS_DESIGN_EXPORT TFileNameProperty : public designtime::TStringProperty {
 public:
  void Edit() override;
  designtime::TPropertyAttributes GetAttributes() override;
};

QUILLON_COMPONENTS_DESIGN_EXPORT const designtime::TPropertyEditorClass& AboutPropertyClass();
QUILLON_COMPONENTS_DESIGN_EXPORT const designtime::TPropertyEditorClass& FileNamePropertyClass();

// Puts TFOperation, TFindFiles and TFileProperties on the palette page "Files"; binds the
// file-name editor to every TFileName property of any component, and the About editor to
// the TAboutString properties named About.
QUILLON_COMPONENTS_DESIGN_EXPORT void Register();

}  // namespace quillon::FilesComp
