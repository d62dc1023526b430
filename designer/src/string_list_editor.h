// The designer's editor of string-list properties (a combo box's Items, a file operation's
// Source): the line shows "(TStringList)" with an ellipsis button that opens the lines in a
// text dialog, one per line; confirming puts them into the property of every selected
// component.
//
// The dialog is a replaceable service, so that a test answers it without a screen:
//
//   struct Typed : StringListDialog { bool Execute(...) override { lines = {"a", "b"}; return true; } };
//   Typed typed;
//   ScopedStringListDialog use(typed);
#pragma once

#include <string>
#include <vector>

#include "quillon/designtime/standard_editors.h"
#include "quillon/platform/replaceable_service.h"

namespace quillon::designer {

class TStringListProperty : public designtime::TClassProperty {
 public:
  designtime::TPropertyAttributes GetAttributes() override;
  // Shows the first selected component's lines; confirmed, they become every selected
  // component's (through the property's writer, or into the list itself when it has none).
  void Edit() override;
};

const designtime::TPropertyEditorClass& StringListPropertyClass();

// The dialog that edits lines of text.
class StringListDialog {
 public:
  virtual ~StringListDialog() = default;
  // Shows `lines` under `title` and waits; true with `lines` as the user left them when he
  // confirmed, false (nothing changed) when he cancelled.
  virtual bool Execute(const std::string& title, std::vector<std::string>& lines) = 0;
};

StringListDialog& CurrentStringListDialog();
StringListDialog* InstallStringListDialog(StringListDialog* dialog);
using ScopedStringListDialog = platform::ScopedService<&InstallStringListDialog>;

}  // namespace quillon::designer
