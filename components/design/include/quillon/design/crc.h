// Design-time support of the unit CRC (TCRC).
#pragma once

#include "quillon/designtime/property_editor.h"

namespace quillon::CRC {

// The About line of TCRC; see FilesComp::TAboutProperty.
class TAboutProperty : public designtime::TPropertyEditor {
 public:
  void Edit() override;
  designtime::TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

// TCRC's FileName: picks a file with the file-open dialog.
class TFileNameProperty : public designtime::TStringProperty {
 public:
  void Edit() override;
  designtime::TPropertyAttributes GetAttributes() override;
};

const designtime::TPropertyEditorClass& AboutPropertyClass();
const designtime::TPropertyEditorClass& FileNamePropertyClass();

// Puts TCRC on the palette page "Files"; binds the file-name editor to TCRC's TFileName
// properties and the About editor to TCRC's string property About.
void Register();

}  // namespace quillon::CRC
