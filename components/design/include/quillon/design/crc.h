// Design-time support of the unit CRC (TCRC).
#pragma once

#include "quillon/components_design_export.h"
#include "quillon/designtime/property_editor.h"

namespace quillon::CRC {

// The About line of TCRC; see FilesComp::TAboutProperty.
class QUILLON_COMPONENTS_DESIGN_EXPORT TAboutProperty : public designtime::TPropertyEditor {
 public:
  void Edit() override;
  designtime::TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

// TCRC's FileName: picks a file with the file-open dialog.
class QUILLON_COMPONENTS_DESIGN_EXPORT TFileNameProperty : public designtime::TStringProperty {
 public:
  void Edit() override;
  designtime::TPropertyAttributes GetAttributes() override;
};

QUILLON_COMPONENTS_DESIGN_EXPORT const designtime::TPropertyEditorClass& AboutPropertyClass();
QUILLON_COMPONENTS_DESIGN_EXPORT const designtime::TPropertyEditorClass& FileNamePropertyClass();

// Puts TCRC on the palette page "Files"; binds the file-name editor to TCRC's TFileName
// properties and the About editor to TCRC's string property About.
QUILLON_COMPONENTS_DESIGN_EXPORT void Register();

}  // namespace quillon::CRC
