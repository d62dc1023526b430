// Makes the visual layer's classes known to the form reader.
#pragma once

#include "quillon/vcl_export.h"

namespace quillon::vcl {

// Registers TForm, TLabel, TButton, TEdit, TGroupBox, TPanel and TListView so that stored forms can create
// them by name. Calling it again is harmless.
QUILLON_VCL_EXPORT void RegisterVclClasses();

}  // namespace quillon::vcl
