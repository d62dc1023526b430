#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <exception>
#include <filesystem>

#include "package_host.h"
#include "palette_bar.h"
#include "quillon/vcl/dialogs.h"

namespace quillon::designer {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

MainWindow::MainWindow(PackageHost& packages, QWidget* parent)
    : QMainWindow(parent),
      packages_(packages),
      palette_(new PaletteBar(this)),
      centre_(new QScrollArea(this)),
      status_(new QLabel(this)) {
  setObjectName("MainWindow");
  setWindowTitle("quillon-designer");
  auto* palette_bar = new QToolBar(tr("Palette"), this);
  palette_bar->setObjectName("PaletteToolBar");
  palette_bar->setMovable(false);
  palette_bar->setFloatable(false);
  palette_bar->addWidget(palette_);
  addToolBar(Qt::TopToolBarArea, palette_bar);
  centre_->setObjectName("SurfaceArea");
  centre_->setBackgroundRole(QPalette::Dark);
  setCentralWidget(centre_);
  statusBar()->addWidget(status_, 1);
  BuildMenus();
  PackagesChanged();
  connect(palette_, &PaletteBar::ClassChosen, this, [this](const rtl::TClass* cls) {
    status_->setText(
        cls ? tr("Click on the form to place a %1")
                  .arg(QString::fromUtf8(cls->ClassName().data(), static_cast<int>(cls->ClassName().size())))
            : QString());
  });
  resize(1000, 700);
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  QAction* quit = file->addAction(tr("&Quit"), this, &QWidget::close);
  quit->setShortcut(QKeySequence::Quit);

  QMenu* component = menuBar()->addMenu(tr("&Component"));
  component->addAction(tr("&Open Package..."), this, &MainWindow::ChoosePackageToOpen);
  close_package_menu_ = component->addMenu(tr("&Close Package"));
}

void MainWindow::ChoosePackageToOpen() {
  vcl::TOpenDialog dialog(nullptr);
  dialog.SetTitle("Open Package");
  dialog.SetFilter("Packages (*.so)|*.so|All Files|*");
  if (dialog.Execute()) OpenPackage(dialog.FileName());
}

bool MainWindow::OpenPackage(const std::string& path) {
  try {
    packages_.Open(path);
  } catch (const std::exception& e) {
    ShowError(e.what());
    return false;
  }
  PackagesChanged();
  return true;
}

void MainWindow::ClosePackage(platform::HMODULE module) {
  // Widgets of the package's classes that Qt was told to delete later must go while their code
  // is still there.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  packages_.Close(module);
  PackagesChanged();
}

void MainWindow::PackagesChanged() {
  palette_->Rebuild();
  close_package_menu_->clear();
  for (const TOpenPackage& package : packages_.Packages()) {
    const std::string name = std::filesystem::path(package.FileName).filename().string();
    const std::string text = package.Description.empty() ? name : package.Description + " (" + name + ")";
    const platform::HMODULE module = package.Module;
    close_package_menu_->addAction(Q(text), this, [this, module] { ClosePackage(module); });
  }
  close_package_menu_->setEnabled(!packages_.Packages().empty());
}

void MainWindow::ShowError(const std::string& text) {
  vcl::MessageDlg(text, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK}, 0);
}

}  // namespace quillon::designer
