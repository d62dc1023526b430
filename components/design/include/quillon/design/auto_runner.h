// Design-time support of the unit AutoRunner (TAutoRunner).
#pragma once

#include "quillon/designtime/property_editor.h"

namespace quillon::AutoRunner {

// The About line of TAutoRunner; see FilesComp::TAboutProperty.
class TAboutProperty : public designtime::TPropertyEditor {
 public:
  void Edit() override;
  designtime::TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

const designtime::TPropertyEditorClass& AboutPropertyClass();

// Puts TAutoRunner on the palette page "Files"; binds the About editor to TAutoRunner's
// string property About.
void Register();

}  // namespace quillon::AutoRunner
