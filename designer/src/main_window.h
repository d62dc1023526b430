// The designer's window: the palette on top, the object inspector on the left, the form being
// designed in the centre (scrollable), a status line below; the menus File (New, Open, Save,
// Save As, Quit), Edit (Undo, Redo, Cut, Copy, Paste through the system clipboard as stored-form
// text, Delete, Select All) and Component (Open Package, Close Package). The title names the
// form's file, with a "*" while it has unsaved changes.
//
// The Edit menu's keys act while the form area has the focus, so that Del, Ctrl+C and Ctrl+Z
// typed into the inspector edit the text there.
//
// Every message the window shows (a package or a form that cannot be read, a question before
// unsaved changes are lost) goes through the framework's MessageDlg, so that a test answers it
// and the off-screen run writes it to standard error.
#pragma once

#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

#include "quillon/platform/modules.h"
#include "quillon/rtl/component.h"

class QAction;
class QLabel;
class QMenu;
class QScrollArea;

namespace quillon::designer {

class DesignDocument;
class DesignSurface;
class ObjectInspector;
class PackageHost;
class PaletteBar;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The window over `packages`, which outlives it, with a new form.
  explicit MainWindow(PackageHost& packages, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Opens the package file `path`: true when it was opened; else the reason was shown.
  bool OpenPackage(const std::string& path);
  // Closes an open package. Components of its classes on the form go first; with `ask`, the
  // user is told which and may keep the package instead (then false).
  bool ClosePackage(platform::HMODULE module, bool ask = true);

  // Opens the form file `path` in place of the current one (without asking about unsaved
  // changes): true when it was read; else the reader's message was shown and the current form
  // stays as it was.
  bool OpenForm(const std::string& path);
  // Saves the form to its file, or asks for one first; false when not saved.
  bool Save();
  bool SaveAs();
  // Asks whether to save unsaved changes: true when the caller may go on (saved or discarded).
  bool MayDiscardChanges();

  // Sizes the shown window to hold the whole form beside the inspector (at least 900 by 600),
  // for a picture of it.
  void FitToForm();

  PaletteBar& Palette() const { return *palette_; }
  DesignDocument& Document() const { return *document_; }
  ObjectInspector& Inspector() const { return *inspector_; }
  DesignSurface& Surface() const { return *surface_; }
  // The actions of the menus, by their text without "&" and "...": "Undo", "Save As".
  QAction* Action(const QString& text) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void ChooseFormToOpen();
  void ChoosePackageToOpen();
  void NewForm();
  void PackagesChanged();
  void DocumentChanged();
  void SelectionChanged();
  // The selection in the status line.
  void ShowSelection();
  // Whether the selection holds more than the form itself.
  bool ComponentsSelected() const;
  void CopyToClipboard();
  void PasteFromClipboard();
  void UpdateTitle();
  void UpdateActions();
  // Runs a change of the form; its error (an undo step that no longer reads, once a package is
  // gone) is shown, and the form stays as it was.
  void Guarded(const std::function<void()>& change);
  void ShowError(const std::string& text);

  PackageHost& packages_;
  DesignDocument* document_;
  PaletteBar* palette_;
  ObjectInspector* inspector_;
  QScrollArea* centre_;
  DesignSurface* surface_;
  QLabel* status_;
  QMenu* close_package_menu_ = nullptr;
  std::vector<QAction*> actions_;
  std::vector<rtl::TComponent*> listed_;  // what the inspector's combo box was last given
};

}  // namespace quillon::designer
