/*
 * Ties the designer's parts together: palette, form surface, object inspector, document and
 * packages. User actions change the document, and its Changed and SelectionChanged signals bring
 * the inspector, title, status line and menu actions up to date. Errors thrown by the document or
 * the package host are caught here and shown as messages. Order matters when things go away:
 * whatever points at components must let go before the components do, and components must go
 * before the package that holds their classes.
 */
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>

#include "design_document.h"
#include "design_surface.h"
#include "object_inspector.h"
#include "package_host.h"
#include "palette_bar.h"
#include "quillon/vcl/dialogs.h"

namespace quillon::designer {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The length is passed explicitly because a view need not end in a null character.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FileNameOnly(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

constexpr char kFormFilter[] = "Forms (*.dfm)|*.dfm|All Files|*";

}  // namespace

// The surface takes a reference to the document, so document_ has to be initialised before
// surface_.
MainWindow::MainWindow(PackageHost& packages, QWidget* parent)
    : QMainWindow(parent),
      packages_(packages),
      document_(new DesignDocument(this)),
      palette_(new PaletteBar(this)),
      inspector_(new ObjectInspector(this)),
      centre_(new QScrollArea(this)),
      surface_(new DesignSurface(*document_, centre_)),
      status_(new QLabel(this)) {
  setObjectName("MainWindow");
  auto* palette_bar = new QToolBar(tr("Palette"), this);
  palette_bar->setObjectName("PaletteToolBar");
  palette_bar->setMovable(false);
  palette_bar->setFloatable(false);
  palette_bar->addWidget(palette_);
  addToolBar(Qt::TopToolBarArea, palette_bar);

  centre_->setObjectName("SurfaceArea");
  centre_->setBackgroundRole(QPalette::Dark);
  centre_->setWidget(surface_);
  centre_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(inspector_);
  splitter->addWidget(centre_);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({280, 720});
  setCentralWidget(splitter);
  statusBar()->addWidget(status_, 1);

  inspector_->SetDesigner(document_);
  inspector_->SetTypingRuns([this](std::uint64_t run) { document_->SetTypingRun(run); });
  // A null class means select mode, where the status line goes back to describing the selection.
  connect(palette_, &PaletteBar::ClassChosen, this, [this](const rtl::TClass* cls) {
    surface_->SetPlacingClass(cls);
    if (cls)
      status_->setText(tr("Click on the form to place a %1").arg(Q(cls->ClassName())));
    else
      ShowSelection();
  });
  connect(surface_, &DesignSurface::Placed, palette_, &PaletteBar::ResetToSelect);
  connect(document_, &DesignDocument::SelectionChanged, this, &MainWindow::SelectionChanged);
  connect(document_, &DesignDocument::Changed, this, &MainWindow::DocumentChanged);
  connect(inspector_, &ObjectInspector::ComponentChosen, this, [this](rtl::TComponent* component) {
    document_->SetSelection(component ? std::vector<rtl::TComponent*>{component}
                                      : std::vector<rtl::TComponent*>{});
  });
  // Other programs can change the clipboard too, so Paste follows this signal rather than the
  // window's own copying.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &MainWindow::UpdateActions);

  // The menus come first: PackagesChanged fills the Close Package menu, and the other two look up
  // actions to enable. The direct calls show the starting state, for which no signal has reached
  // the window.
  BuildMenus();
  PackagesChanged();
  DocumentChanged();
  SelectionChanged();
  resize(1100, 720);
}

MainWindow::~MainWindow() {
  // The inspector's editors point at the form's components: they go first, then the form.
  inspector_->SetSelection({});
  inspector_->SetComponents({});
  // Signals sent while the document is being destroyed must not run slots of a window that is
  // itself half gone.
  disconnect(document_, nullptr, this, nullptr);
  // The surface holds a reference to the document, so it goes first. Deleting both here, ahead of
  // Qt's own deletion of child objects, fixes that order.
  delete surface_;
  delete document_;
}

void MainWindow::FitToForm() {
  // With a window of 1100x720 and a viewport of 800x600, this is 300x120. A form of 700x500 then
  // gives 1024x644, while a small form ends at the minimum of 900x600.
  const QSize inside = size() - centre_->viewport()->size();     // the window around the form area
  QSize wanted = inside + surface_->sizeHint() + QSize(24, 24);  // and room for the grey around it
  resize(wanted.expandedTo(QSize(900, 600)));
}

void MainWindow::BuildMenus() {
  // Recording the action in actions_ is what lets Action find it later by its text.
  auto add = [this](QMenu* menu, const QString& text, auto slot, const QKeySequence& keys = {}) {
    QAction* action = menu->addAction(text, this, slot);
    action->setShortcut(keys);
    actions_.push_back(action);
    return action;
  };
  QMenu* file = menuBar()->addMenu(tr("&File"));
  add(
      file, tr("&New"),
      [this] {
        if (MayDiscardChanges()) NewForm();
      },
      QKeySequence::New);
  add(file, tr("&Open..."), &MainWindow::ChooseFormToOpen, QKeySequence::Open);
  add(
      file, tr("&Save"), [this] { Save(); }, QKeySequence::Save);
  add(
      file, tr("Save &As..."), [this] { SaveAs(); }, QKeySequence(tr("Ctrl+Shift+S")));
  file->addSeparator();
  add(file, tr("&Quit"), &QWidget::close, QKeySequence(tr("Ctrl+Q")));

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  // Collects the editing actions whose keys must work on the form alone; the loop below restricts
  // them.
  std::vector<QAction*> form_keys = {
      add(
          edit, tr("&Undo"), [this] { Guarded([this] { document_->Undo(); }); }, QKeySequence(tr("Ctrl+Z"))),
      add(
          edit, tr("&Redo"), [this] { Guarded([this] { document_->Redo(); }); },
          QKeySequence(tr("Ctrl+Shift+Z"))),
  };
  edit->addSeparator();
  form_keys.push_back(add(
      edit, tr("Cu&t"),
      [this] {
        // The copy has to come first, since the deletion takes away what it reads.
        CopyToClipboard();
        Guarded([this] { document_->DeleteSelection(); });
      },
      QKeySequence::Cut));
  form_keys.push_back(add(edit, tr("&Copy"), &MainWindow::CopyToClipboard, QKeySequence::Copy));
  form_keys.push_back(add(edit, tr("&Paste"), &MainWindow::PasteFromClipboard, QKeySequence::Paste));
  form_keys.push_back(add(
      edit, tr("&Delete"), [this] { Guarded([this] { document_->DeleteSelection(); }); },
      QKeySequence::Delete));
  edit->addSeparator();
  form_keys.push_back(add(
      edit, tr("Select &All"), [this] { document_->SelectAll(); }, QKeySequence::SelectAll));
  for (QAction* action : form_keys) {
    // Keeps these keys for the time the form area or a child of it has the focus. Otherwise Del or
    // Ctrl+Z typed in an inspector field would act on the form. Adding the action to centre_ is
    // what gives the shortcut that scope.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    centre_->addAction(action);
  }

  QMenu* component = menuBar()->addMenu(tr("&Component"));
  add(component, tr("&Open Package..."), &MainWindow::ChoosePackageToOpen);
  close_package_menu_ = component->addMenu(tr("&Close Package"));
}

// Compares without the mnemonic mark and a trailing ellipsis, so "&Open..." is found as "Open" and
// "Cu&t" as "Cut". UpdateActions uses the result without a null check, so the names there must
// stay in step with the menu texts.
QAction* MainWindow::Action(const QString& text) const {
  for (QAction* action : actions_) {
    QString plain = action->text();
    plain.remove('&');
    if (plain.endsWith("...")) plain.chop(3);
    if (plain == text) return action;
  }
  return nullptr;
}

void MainWindow::NewForm() {
  document_->New();
}

void MainWindow::ChooseFormToOpen() {
  if (!MayDiscardChanges()) return;
  vcl::TOpenDialog dialog(nullptr);
  dialog.SetTitle("Open Form");
  dialog.SetFilter(kFormFilter);
  if (!document_->FileName().empty())
    dialog.SetInitialDir(std::filesystem::path(document_->FileName()).parent_path().string());
  if (dialog.Execute()) OpenForm(dialog.FileName());
}

// Reports a failure itself and returns false, so callers need the result just to decide whether to
// go on.
bool MainWindow::OpenForm(const std::string& path) {
  try {
    document_->LoadFromFile(path);
  } catch (const std::exception& e) {
    ShowError("Cannot open the form " + path + ":\n" + e.what());
    return false;
  }
  return true;
}

// True means the form is on disk. A cancelled dialog and a failed write both give false, which
// MayDiscardChanges relies on.
bool MainWindow::Save() {
  if (document_->FileName().empty()) return SaveAs();
  try {
    document_->SaveToFile(document_->FileName());
  } catch (const std::exception& e) {
    ShowError("Cannot save the form to " + document_->FileName() + ":\n" + e.what());
    return false;
  }
  return true;
}

bool MainWindow::SaveAs() {
  vcl::TSaveDialog dialog(nullptr);
  dialog.SetTitle("Save Form As");
  dialog.SetFilter(kFormFilter);
  dialog.SetFileName(document_->FileName().empty() ? "Unit1.dfm" : document_->FileName());
  if (!dialog.Execute()) return false;
  std::string path = dialog.FileName();
  // A typed name of Form2 becomes Form2.dfm, while one that already has an extension, such as
  // Form2.txt, is kept.
  if (std::filesystem::path(path).extension().empty()) path += ".dfm";
  try {
    document_->SaveToFile(path);
  } catch (const std::exception& e) {
    ShowError("Cannot save the form to " + path + ":\n" + e.what());
    return false;
  }
  return true;
}

// Returns true when the caller may replace or close the form: nothing was changed, the changes
// were saved, or the user gave them up.
bool MainWindow::MayDiscardChanges() {
  if (!document_->IsModified()) return true;
  const std::string name =
      document_->FileName().empty() ? "the new form" : FileNameOnly(document_->FileName());
  using vcl::TMsgDlgBtn;
  switch (vcl::MessageDlg("Save the changes to " + name + "?", vcl::TMsgDlgType::mtConfirmation,
                          {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, 0)) {
    case vcl::mrYes:
      // Answering Yes is not enough: if the save fails or its dialog is cancelled, the changes
      // still exist only in memory and the caller must stop.
      return Save();
    case vcl::mrNo:
      return true;
    default:
      return false;
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (MayDiscardChanges())
    event->accept();
  else
    event->ignore();
}

void MainWindow::ChoosePackageToOpen() {
  vcl::TOpenDialog dialog(nullptr);
  dialog.SetTitle("Open Package");
  dialog.SetFilter("Packages (*" QUILLON_PACKAGE_SUFFIX ")|*" QUILLON_PACKAGE_SUFFIX "|All Files|*");
  // Packages tend to lie together: start where the last one came from.
  if (!packages_.Packages().empty())
    dialog.SetInitialDir(std::filesystem::path(packages_.Packages().back().FileName).parent_path().string());
  if (dialog.Execute()) OpenPackage(dialog.FileName());
}

bool MainWindow::OpenPackage(const std::string& path) {
  try {
    packages_.Open(path);
  } catch (const std::exception& e) {
    ShowError(e.what());
    return false;
  }
  // Reached after a successful open, so a failed one leaves the palette and the menu untouched.
  PackagesChanged();
  return true;
}

// Returns false when the module is not among the open packages or the user declines. Passing false
// for ask removes the components without a question.
bool MainWindow::ClosePackage(platform::HMODULE module, bool ask) {
  const auto open = std::find_if(packages_.Packages().begin(), packages_.Packages().end(),
                                 [module](const TOpenPackage& p) { return p.Module == module; });
  if (open == packages_.Packages().end()) return false;
  // Gathered before anything is removed, since the removal changes the document's list. The names
  // are copied as text because the status line shows them after the components are gone.
  std::vector<rtl::TComponent*> doomed;
  std::string names;
  for (rtl::TComponent* component : document_->Components())
    if (ClassFromModule(component->ClassType(), module)) {
      doomed.push_back(component);
      names += (names.empty() ? "" : ", ") + component->Name();
    }
  if (ask && !doomed.empty()) {
    const std::string package = open->Description.empty() ? FileNameOnly(open->FileName) : open->Description;
    using vcl::TMsgDlgBtn;
    if (vcl::MessageDlg(
            "Closing the package " + package +
                " removes these components of its classes from the form: " + names + ".\nClose it?",
            vcl::TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0) != vcl::mrYes)
      return false;
  }
  // Nothing may keep the package's code or classes: the chosen palette class, its components,
  // the undo steps (texts naming its classes), the inspector's editors (a package may bind
  // editors to any class's properties, the form's too).
  if (palette_->ChosenClass() && ClassFromModule(*palette_->ChosenClass(), module)) palette_->ResetToSelect();
  document_->RemoveComponents(doomed);
  // Cleared even if no selected component is doomed, because an editor for a remaining one may
  // come from this package. SelectionChanged below fills the inspector again once the package is
  // closed.
  inspector_->SetSelection({});
  // From here on the iterator found above must not be used, as the list of packages has changed.
  packages_.Close(module);
  PackagesChanged();
  SelectionChanged();
  if (!doomed.empty()) status_->setText(tr("Removed from the form: %1").arg(Q(names)));
  return true;
}

void MainWindow::PackagesChanged() {
  palette_->Rebuild();
  close_package_menu_->clear();
  for (const TOpenPackage& package : packages_.Packages()) {
    const std::string name = FileNameOnly(package.FileName);
    const std::string text = package.Description.empty() ? name : package.Description + " (" + name + ")";
    // The menu entry outlives this loop, so it captures the handle by value and not the reference
    // to the list's element.
    const platform::HMODULE module = package.Module;
    close_package_menu_->addAction(Q(text), this, [this, module] { ClosePackage(module); });
  }
  close_package_menu_->setEnabled(!packages_.Packages().empty());
}

void MainWindow::DocumentChanged() {
  std::vector<rtl::TComponent*> listed;
  if (rtl::TComponent* root = document_->GetRoot()) listed.push_back(root);
  for (rtl::TComponent* component : document_->Components()) listed.push_back(component);
  // A changed property leaves the pointers equal, so the inspector's component list is rebuilt
  // just when components come, go or change order. Refresh below covers the values in either case.
  if (listed != listed_) {
    listed_ = listed;
    inspector_->SetComponents(listed);
  }
  inspector_->Refresh();
  UpdateTitle();
  UpdateActions();
}

void MainWindow::SelectionChanged() {
  const std::vector<rtl::TComponent*>& selection = document_->Selection();
  // A vector of component pointers does not convert to one of persistent pointers, so the range is
  // copied and converted pointer by pointer.
  inspector_->SetSelection(std::vector<rtl::TPersistent*>(selection.begin(), selection.end()));
  ShowSelection();
  UpdateActions();
}

void MainWindow::ShowSelection() {
  const std::vector<rtl::TComponent*>& selection = document_->Selection();
  // One selected component reads like "Button1: TButton", several are given as a count, and none
  // leaves the line blank.
  if (selection.size() == 1)
    status_->setText(Q(selection[0]->Name()) + ": " + Q(selection[0]->ClassType().ClassName()));
  else if (selection.empty())
    status_->clear();
  else
    status_->setText(tr("%1 components selected").arg(selection.size()));
}

// The form itself does not count, so with just the root selected, Cut, Copy and Delete are
// disabled.
bool MainWindow::ComponentsSelected() const {
  for (rtl::TComponent* component : document_->Selection())
    if (component != document_->GetRoot()) return true;
  return false;
}

void MainWindow::CopyToClipboard() {
  // Leaves the clipboard as it was when there is nothing to copy, rather than overwriting it with
  // an empty text.
  if (!ComponentsSelected()) return;
  QApplication::clipboard()->setText(Q(document_->CopySelectionText()));
}

void MainWindow::PasteFromClipboard() {
  const std::string text = QApplication::clipboard()->text().toStdString();
  if (text.empty()) return;
  // The clipboard may hold text from any program, so a failure to read it as components is an
  // ordinary outcome and is explained to the user.
  try {
    document_->PasteText(text);
  } catch (const std::exception& e) {
    ShowError(std::string("The clipboard holds nothing that can be pasted on the form:\n") + e.what());
  }
}

void MainWindow::UpdateTitle() {
  // A changed form stored as Unit1.dfm gives "quillon-designer - Unit1.dfm*"; the star goes once
  // the document no longer counts as modified.
  const std::string name = document_->FileName().empty() ? "(untitled)" : FileNameOnly(document_->FileName());
  setWindowTitle(Q("quillon-designer - " + name + (document_->IsModified() ? "*" : "")));
}

void MainWindow::UpdateActions() {
  const bool selected = ComponentsSelected();
  Action("Undo")->setEnabled(document_->CanUndo());
  Action("Redo")->setEnabled(document_->CanRedo());
  Action("Cut")->setEnabled(selected);
  Action("Copy")->setEnabled(selected);
  Action("Delete")->setEnabled(selected);
  Action("Paste")->setEnabled(!QApplication::clipboard()->text().isEmpty());
}

// Menu commands run inside Qt's event handling, which exceptions must not pass through, so
// commands that change the document are wrapped in this.
void MainWindow::Guarded(const std::function<void()>& change) {
  try {
    change();
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void MainWindow::ShowError(const std::string& text) {
  vcl::MessageDlg(text, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK}, 0);
}

}  // namespace quillon::designer
