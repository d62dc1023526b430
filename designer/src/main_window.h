// The designer's window: the palette on top, the object inspector on the left, the form being
// designed in the centre (scrollable), a status line below; the File, Edit and Component menus.
//
// Every message the window shows (a package or a form that cannot be read, a question before
// unsaved changes are lost) goes through the framework's MessageDlg, so that a test answers it
// and the off-screen run writes it to standard error.
#pragma once

#include <QMainWindow>
#include <string>

#include "quillon/platform/modules.h"

class QLabel;
class QMenu;
class QScrollArea;

namespace quillon::designer {

class PackageHost;
class PaletteBar;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The window over `packages`, which outlives it.
  explicit MainWindow(PackageHost& packages, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Opens the package file `path`: true when it was opened; else the reason was shown.
  bool OpenPackage(const std::string& path);
  // Closes an open package (after its components were taken off the form).
  void ClosePackage(platform::HMODULE module);

  PaletteBar& Palette() const { return *palette_; }

 private:
  void BuildMenus();
  void ChoosePackageToOpen();
  void PackagesChanged();
  void ShowError(const std::string& text);

  PackageHost& packages_;
  PaletteBar* palette_;
  QScrollArea* centre_;
  QLabel* status_;
  QMenu* close_package_menu_ = nullptr;
};

}  // namespace quillon::designer
