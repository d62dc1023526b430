// Design-time support of the unit Drives (TDrivesComboBox, TDrivesListBox).
#pragma once

#include "quillon/components_design_export.h"
#include "quillon/designtime/property_editor.h"

namespace quillon::Drives {

// The About line of the drive pickers; see FilesComp::TAboutProperty. Its version is 1.5.
class QUILLON_COMPONENTS_DESIGN_EXPORT TAboutProperty : public designtime::TPropertyEditor {
 public:
  void Edit() override;
  designtime::TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

QUILLON_COMPONENTS_DESIGN_EXPORT const designtime::TPropertyEditorClass& AboutPropertyClass();

// Puts TDrivesComboBox and TDrivesListBox on the palette page "Files"; binds the About editor
// to the string property About of each of the two classes.
QUILLON_COMPONENTS_DESIGN_EXPORT void Register();

}  // namespace quillon::Drives
