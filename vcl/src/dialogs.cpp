/*
 * Shows message boxes and file dialogs through a service that can be replaced. MessageDlg and
 * TOpenDialog::Execute both go to the current service, and QtDialogs is the built-in one. It
 * builds a Qt dialog from the framework's values, runs it until the user answers and translates
 * the answer back. A file dialog's answer is written into the TOpenDialog object itself, and
 * ParseFilter turns its filter string into the pairs from which Qt's name filters are made.
 */
#include "quillon/vcl/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/properties.h"
#include "quillon/vcl/application.h"

namespace quillon::vcl {
namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QWidget* DialogParent() {
  return Application ? Application->MainWindow() : nullptr;
}

void RequireQt() {
  // The cast also fails for a plain QCoreApplication or QGuiApplication, as widgets need a full
  // QApplication.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw rtl::Exception("A dialog cannot be shown without an application object");
}

// The framework's buttons, captions and results, in the order the box shows them.
struct ButtonMapping {
  TMsgDlgBtn button;
  const char* caption;
  QMessageBox::ButtonRole role;
  TModalResult result;
};
// The role tells Qt how to place and treat a button, but the result belongs to the row. OK and
// Retry share AcceptRole and still give mrOk and mrRetry.
constexpr ButtonMapping kButtons[] = {
    {TMsgDlgBtn::mbYes, "&Yes", QMessageBox::YesRole, mrYes},
    {TMsgDlgBtn::mbNo, "&No", QMessageBox::NoRole, mrNo},
    {TMsgDlgBtn::mbOK, "OK", QMessageBox::AcceptRole, mrOk},
    {TMsgDlgBtn::mbCancel, "Cancel", QMessageBox::RejectRole, mrCancel},
    {TMsgDlgBtn::mbAbort, "&Abort", QMessageBox::RejectRole, mrAbort},
    {TMsgDlgBtn::mbRetry, "&Retry", QMessageBox::AcceptRole, mrRetry},
    {TMsgDlgBtn::mbIgnore, "&Ignore", QMessageBox::AcceptRole, mrIgnore},
    {TMsgDlgBtn::mbAll, "&All", QMessageBox::YesRole, mrAll},
    {TMsgDlgBtn::mbNoToAll, "N&o to All", QMessageBox::NoRole, mrNoToAll},
    {TMsgDlgBtn::mbYesToAll, "Yes to &All", QMessageBox::YesRole, mrYesToAll},
    {TMsgDlgBtn::mbHelp, "&Help", QMessageBox::HelpRole, mrNone},
};

// The framework's titles of the message types.
const char* TypeTitle(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return "Warning";
    case TMsgDlgType::mtError:
      return "Error";
    case TMsgDlgType::mtInformation:
      return "Information";
    case TMsgDlgType::mtConfirmation:
      return "Confirm";
    // Has no title of its own: the empty string makes ShowMessage fall back to the application's
    // title.
    case TMsgDlgType::mtCustom:
      break;
  }
  return "";
}

QMessageBox::Icon TypeIcon(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return QMessageBox::Warning;
    case TMsgDlgType::mtError:
      return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
      return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
      return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
      break;
  }
  return QMessageBox::NoIcon;
}

// "*.*" matches every name on the original platform, also names without a dot; Qt's "*.*"
// would not, so it becomes "*".
QString QtMask(const std::string& mask) {
  return mask == "*.*" ? QStringLiteral("*") : Q(mask);
}

// A file name such as "*.txt" is a pattern, not a file, so ShowOpenDialog does not preselect it.
bool HasWildcard(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

class QtDialogs final : public DialogService {
 public:
  // Adds the requested buttons in table order, remembers which result each one stands for, and
  // looks up the clicked one after the box closes.
  TModalResult ShowMessage(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                           int32_t) override {
    RequireQt();
    std::string title = TypeTitle(type);
    if (title.empty() && Application) title = Application->Title();
    QMessageBox box(TypeIcon(type), Q(title), Q(text), QMessageBox::NoButton, DialogParent());
    // Qt would add an OK button of its own to a box without any. That one would be missing from
    // the list below, and pressing it would count as mrCancel.
    if (buttons.Empty()) buttons.Include(TMsgDlgBtn::mbOK);
    std::vector<std::pair<QAbstractButton*, TModalResult>> shown;
    for (const ButtonMapping& b : kButtons)
      if (buttons.Contains(b.button))
        shown.emplace_back(box.addButton(QString::fromUtf8(b.caption), b.role), b.result);
    box.exec();
    // Compares button pointers, because exec() returns no meaningful standard button for custom
    // ones.
    for (const auto& [button, result] : shown)
      if (box.clickedButton() == button) return result;
    return mrCancel;
  }

  // Serves open and save dialogs alike. Returns true when a file was chosen, with the name and
  // filter index stored in the dialog.
  bool ShowOpenDialog(TOpenDialog& dialog) override {
    RequireQt();
    QFileDialog qt(DialogParent(), Q(dialog.Title()));
    // The dynamic type decides the mode: saving accepts a name that does not exist yet, opening
    // demands an existing file.
    const bool save = dynamic_cast<TSaveDialog*>(&dialog) != nullptr;
    qt.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    qt.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The pair "Text" with the masks *.txt and *.log becomes "Text (*.txt *.log)", the form Qt
    // expects.
    QStringList filters;
    for (const TFilterPair& pair : ParseFilter(dialog.Filter())) {
      QStringList masks;
      for (const std::string& m : pair.Masks) masks << QtMask(m);
      // Qt trims the description itself; trimmed here too, so that its choice is found again.
      filters << Q(pair.Description).trimmed() + " (" + masks.join(' ') + ")";
    }
    if (!filters.isEmpty()) {
      qt.setNameFilters(filters);
      const int index = dialog.FilterIndex();
      // FilterIndex counts from 1, so 2 picks filters[1]. With two filters, 0 or 3 falls back to
      // the first.
      qt.selectNameFilter(filters.value(index >= 1 && index <= filters.size() ? index - 1 : 0));
    }
    const std::string& name = dialog.FileName();
    if (!dialog.InitialDir().empty()) qt.setDirectory(Q(dialog.InitialDir()));
    if (!name.empty() && !HasWildcard(name)) {
      const QFileInfo info(Q(name));
      // InitialDir wins over the folder in the name. Without it, "/tmp/a.txt" opens /tmp with
      // a.txt selected.
      if (dialog.InitialDir().empty() && info.isAbsolute()) qt.setDirectory(info.absolutePath());
      qt.selectFile(info.fileName());
    }
    // Leaves before anything is written, so a cancelled dialog keeps its former FileName and
    // FilterIndex.
    if (qt.exec() != QDialog::Accepted || qt.selectedFiles().isEmpty()) return false;
    // Qt's dialog answers with "/" on every system; the program gets the system's own form
    // (C:\Temp\notes.txt on Windows), as it gets from every other call.
    dialog.SetFileName(QDir::toNativeSeparators(qt.selectedFiles().front()).toStdString());
    // Converts back to counting from 1: the filter at position 1 is stored as 2.
    if (!filters.isEmpty())
      dialog.SetFilterIndex(static_cast<int32_t>(filters.indexOf(qt.selectedNameFilter())) + 1);
    return true;
  }
};

DialogService& BuiltInDialogs() {
  // Built on first use, so installing another service early need not create this one.
  static QtDialogs dialogs;
  return dialogs;
}

// Initialised at compile time with just the function's address, so it is ready before any dynamic
// initialiser runs.
constinit platform::ReplaceableService<DialogService> installed_dialogs{&BuiltInDialogs};

}  // namespace

DialogService& CurrentDialogService() {
  return installed_dialogs.Current();
}
DialogService* InstallDialogService(DialogService* service) {
  return installed_dialogs.Install(service);
}

TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        int32_t HelpCtx) {
  return CurrentDialogService().ShowMessage(Msg, DlgType, Buttons, HelpCtx);
}

// Splits at "|" into alternating descriptions and patterns, then each pattern at ";" into masks.
// "Text|*.txt;*.log|All|*.*" gives two pairs, the first with two masks. A description at the end
// without a pattern is dropped, as is a pair left without masks.
std::vector<TFilterPair> ParseFilter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Letting start equal the size makes a trailing "|" yield a last empty part. An empty filter
  // yields no parts at all.
  while (start <= filter.size() && !filter.empty()) {
    const size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<TFilterPair> pairs;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    TFilterPair pair{parts[i], {}};
    size_t from = 0;
    const std::string& pattern = parts[i + 1];
    while (from <= pattern.size()) {
      const size_t semicolon = pattern.find(';', from);
      std::string mask =
          pattern.substr(from, semicolon == std::string::npos ? std::string::npos : semicolon - from);
      // Skips the empty piece in "*.txt;;*.log", which gives two masks.
      if (!mask.empty()) pair.Masks.push_back(std::move(mask));
      if (semicolon == std::string::npos) break;
      from = semicolon + 1;
    }
    if (!pair.Masks.empty()) pairs.push_back(std::move(pair));
  }
  return pairs;
}

const rtl::TClass& TOpenDialog::StaticClass() {
  using C = TOpenDialog;
  // The class description is built once, on the first call, and shared from then on.
  static const rtl::TClass cls =
      rtl::ClassBuilder<C>("TOpenDialog", &rtl::TComponent::StaticClass())
          .Property("FileName", &C::FileName, &C::SetFileName)
          .Property("Filter", &C::Filter, &C::SetFilter)
          .Property("FilterIndex", &C::FilterIndex, &C::SetFilterIndex, rtl::DefaultValue(int32_t{1}))
          .Property("InitialDir", &C::InitialDir, &C::SetInitialDir)
          .Property("Title", &C::Title, &C::SetTitle)
          .Creatable()
          .Build();
  return cls;
}

const rtl::TClass& TSaveDialog::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TSaveDialog>("TSaveDialog", &TOpenDialog::StaticClass()).Creatable().Build();
  return cls;
}

TOpenDialog::TOpenDialog(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

// Passes the object itself, so that the service can read its settings, tell a save dialog by its
// type and store the answer.
bool TOpenDialog::Execute() {
  return CurrentDialogService().ShowOpenDialog(*this);
}

}  // namespace quillon::vcl
