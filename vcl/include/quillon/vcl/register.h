// Makes the visual layer's classes known to the form reader.
#pragma once

namespace quillon::vcl {

// Registers TForm, TLabel, TButton, TEdit, TGroupBox, TPanel and TListView so that stored forms can create
// them by name. Calling it again is harmless.
void RegisterVclClasses();

}  // namespace quillon::vcl
