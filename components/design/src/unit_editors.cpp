/*
 * Holds the behaviour the per-unit editor classes forward to, so a change here shows in all of
 * them. The editor passed in supplies the selected component's class name and carries the property
 * value in and out.
 */
#include "unit_editors.h"

#include <memory>

#include "quillon/rtl/format.h"
#include "quillon/vcl/dialogs.h"

namespace quillon::design {

using designtime::TPropertyAttribute;

// Needs at least one selected component, as it reads number 0 unchecked. With a TCRC selected,
// kVersion10 yields a text starting "TCRC v1.0".
std::string VersionMessage(std::string_view version_template, const designtime::TPropertyEditor& editor) {
  return rtl::Format(version_template, {editor.GetComponent(0)->ClassName()});
}

designtime::TPropertyAttributes AboutAttributes() {
  return {TPropertyAttribute::paDialog, TPropertyAttribute::paReadOnly};
}

void ShowVersionMessage(std::string_view version_template, const designtime::TPropertyEditor& editor) {
  vcl::MessageDlg(VersionMessage(version_template, editor), vcl::TMsgDlgType::mtInformation,
                  {vcl::TMsgDlgBtn::mbOK}, 0);
}

designtime::TPropertyAttributes FileNameAttributes() {
  return {TPropertyAttribute::paDialog, TPropertyAttribute::paAutoUpdate};
}

void EditFileName(designtime::TPropertyEditor& editor) {
  const auto dialog = std::make_unique<vcl::TOpenDialog>(nullptr);  // freed on every way out
  dialog->SetFileName(editor.GetStrValue());
  if (dialog->FileName().empty()) dialog->SetFileName("*.*");
  dialog->SetFilter("All Files |*.*");
  dialog->SetFilterIndex(0);
  // The value is written only on confirmation, so the "*.*" placeholder never reaches the property
  // on a cancel.
  if (dialog->Execute()) editor.SetStrValue(dialog->FileName());
}

}  // namespace quillon::design
