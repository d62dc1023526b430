// The framework's own controls on the palette page "Standard".
#pragma once

namespace quillon::designer {

// Puts TLabel, TEdit, TButton, TPanel, TGroupBox and TListView on "Standard" and makes the
// visual layer's classes (TForm with them) known to the form reader. Calling it again is
// harmless.
void RegisterStandardControls();

}  // namespace quillon::designer
