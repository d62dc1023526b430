#include "quillon/platform/application_window.h"
#include "quillon/platform/qt_file_operation_ui.h"
#include "quillon/vcl/application.h"
#include "quillon/vcl/forms.h"

namespace quillon::platform {

namespace {

// The framework's application object as the source of the window that owns dialogs. Qt
// makes a widget's window with the widget, so a main form's window exists as soon as the
// form does; a Qt application has no window of its own, so without a main form there is
// no owner.
class VclApplicationWindows final : public ApplicationWindows {
 public:
  bool HasMainForm() const override {
    return vcl::Application != nullptr && vcl::Application->MainForm() != nullptr;
  }
  bool MainFormHandleAllocated() const override {
    return HasMainForm() && vcl::Application->MainForm()->Widget() != nullptr;
  }
  HWND MainFormHandle() const override { return HasMainForm() ? vcl::Application->MainWindow() : nullptr; }
  HWND ApplicationHandle() const override { return nullptr; }
};

}  // namespace

void InstallQtFileOperationUi() {
  static VclApplicationWindows windows;
  SetApplicationWindows(&windows);
  SetFileOperationUiFactory(
      [](HWND owner) { return std::make_unique<QtFileOperationUi>(static_cast<QWidget*>(owner)); });
}

}  // namespace quillon::platform
