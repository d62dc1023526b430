/*
 * Passes the class descriptions of the form and six controls to the runtime in one call.
 */
#include "quillon/vcl/register.h"

#include "quillon/rtl/form_stream.h"
#include "quillon/vcl/comctrls.h"
#include "quillon/vcl/extctrls.h"
#include "quillon/vcl/forms.h"
#include "quillon/vcl/stdctrls.h"

namespace quillon::vcl {

void RegisterVclClasses() {
  // Taking an address here also builds the description if need be: TLabel's, for one, is a
  // function-local static made on first use.
  rtl::RegisterClasses({&TForm::StaticClass(), &TLabel::StaticClass(), &TButton::StaticClass(),
                        &TEdit::StaticClass(), &TGroupBox::StaticClass(), &TPanel::StaticClass(),
                        &TListView::StaticClass()});
}

}  // namespace quillon::vcl
