/*
 * Makes the visual layer's classes known and then offers six of its controls on one palette page,
 * in the order in which the list names them.
 */
#include "standard_controls.h"

#include "quillon/designtime/palette.h"
#include "quillon/vcl/comctrls.h"
#include "quillon/vcl/extctrls.h"
#include "quillon/vcl/register.h"
#include "quillon/vcl/stdctrls.h"

namespace quillon::designer {

void RegisterStandardControls() {
  vcl::RegisterVclClasses();
  designtime::RegisterComponents(
      "Standard",
      {&vcl::TLabel::StaticClass(), &vcl::TEdit::StaticClass(), &vcl::TButton::StaticClass(),
       &vcl::TPanel::StaticClass(), &vcl::TGroupBox::StaticClass(), &vcl::TListView::StaticClass()});
}

}  // namespace quillon::designer
