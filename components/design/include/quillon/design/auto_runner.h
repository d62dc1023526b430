// Design-time support of the unit AutoRunner (TAutoRunner).
#pragma once

#include "quillon/components_design_export.h"
#include "quillon/designtime/property_editor.h"

namespace quillon::AutoRunner {

// The About line of TAutoRunner; see FilesComp::TAboutProperty.
class QUILLON_COMPONENTS_DESIGN_EXPORT TAboutProperty : public designtime::TPropertyEditor {
 public:
  void Edit() override;
  designtime::TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

QUILLON_COMPONENTS_DESIGN_EXPORT const designtime::TPropertyEditorClass& AboutPropertyClass();

// Puts TAutoRunner on the palette page "Files"; binds the About editor to TAutoRunner's
// string property About.
QUILLON_COMPONENTS_DESIGN_EXPORT void Register();

}  // namespace quillon::AutoRunner
