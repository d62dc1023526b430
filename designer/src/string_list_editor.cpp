/*
 * Lets the user edit a string list as plain text and writes the result to the selected objects.
 * Edit copies the first object's lines out, hands them to the current dialog, which is the Qt one
 * unless another is installed, and on confirmation stores them through the property's writer or
 * straight into each list.
 */
#include "string_list_editor.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "quillon/rtl/properties.h"
#include "quillon/rtl/strings.h"

namespace quillon::designer {

using designtime::TPropertyAttribute;

namespace {

QString LineCountText(int count) {
  return count == 1 ? QObject::tr("1 line") : QObject::tr("%1 lines").arg(count);
}

// The lines in a plain text box, with their count below it.
class QtStringListDialog : public StringListDialog {
 public:
  bool Execute(const std::string& title, std::vector<std::string>& lines) override {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdString(title));
    auto* text = new QPlainTextEdit(&dialog);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList shown;
    for (const std::string& line : lines) shown << QString::fromStdString(line);
    text->setPlainText(shown.join('\n'));
    auto* count = new QLabel(LineCountText(static_cast<int>(lines.size())), &dialog);
    // Counts with the same TStringList parsing that reads the text on confirmation, so the number
    // shown is the number of lines returned. Connected after the text is filled in, so the first
    // count comes from the lines passed in.
    QObject::connect(text, &QPlainTextEdit::textChanged, count, [text, count] {
      rtl::TStringList typed;
      typed.SetText(text->toPlainText().toStdString());
      count->setText(LineCountText(typed.Count()));
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(count);
    layout->addWidget(text, 1);
    layout->addWidget(buttons);
    dialog.resize(420, 320);
    // Cancelling leaves before the caller's lines are touched.
    if (dialog.exec() != QDialog::Accepted) return false;
    rtl::TStringList typed;
    typed.SetText(text->toPlainText().toStdString());
    lines.clear();
    for (int32_t i = 0; i < typed.Count(); ++i) lines.push_back(typed.Strings(i));
    return true;
  }
};

StringListDialog& BuiltInStringListDialog() {
  static QtStringListDialog dialog;
  return dialog;
}

// Initialized at compile time, so it is ready before any dynamic initializer runs; the built-in
// dialog itself is made at the first call of its function.
constinit platform::ReplaceableService<StringListDialog> installed_dialog{&BuiltInStringListDialog};

}  // namespace

StringListDialog& CurrentStringListDialog() {
  return installed_dialog.Current();
}

StringListDialog* InstallStringListDialog(StringListDialog* dialog) {
  return installed_dialog.Install(dialog);
}

designtime::TPropertyAttributes TStringListProperty::GetAttributes() {
  return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paDialog, TPropertyAttribute::paReadOnly};
}

void TStringListProperty::Edit() {
  // A null reference or an object that is no TStrings opens no dialog.
  const auto* shown = dynamic_cast<const rtl::TStrings*>(rtl::ValueAsObject(GetPropValue()));
  if (!shown) return;
  std::vector<std::string> lines;
  for (int32_t i = 0; i < shown->Count(); ++i) lines.push_back(shown->Strings(i));
  if (!CurrentStringListDialog().Execute("String List Editor", lines)) return;
  rtl::TStringList edited;
  for (std::string& line : lines) edited.Add(std::move(line));
  // SetPropValue reaches every selected object and calls Modified itself, hence the return.
  if (GetPropInfo().Set) {
    SetPropValue(static_cast<rtl::TObject*>(&edited));  // the writers copy the lines
    return;
  }
  // A list published without a writer is changed in place, as its owner keeps it.
  for (int32_t i = 0; i < PropCount(); ++i)
    if (auto* list = dynamic_cast<rtl::TStrings*>(rtl::ValueAsObject(GetPropValueAt(i))))
      list->Assign(&edited);
  // Assign goes past SetPropValue, so the designer is told here, once for all the lists.
  Modified();
}

const designtime::TPropertyEditorClass& StringListPropertyClass() {
  // Static, because a registry binding holds a pointer to the editor class.
  static constexpr designtime::TPropertyEditorClass cls =
      designtime::EditorClassOf<TStringListProperty>("TStringListProperty");
  return cls;
}

}  // namespace quillon::designer
