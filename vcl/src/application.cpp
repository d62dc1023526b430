/*
 * Sets up and runs the single application object on top of a QApplication, which it creates unless
 * one already exists. The constructor publishes the global Application pointer and installs the
 * window source and the dialog factory; the destructor deletes the owned components first and then
 * undoes those steps in reverse. Exceptions that reach HandleCurrentException go to OnException or
 * a message box while an application object exists, and to stderr otherwise. Run shows the main
 * form and enters Qt's event loop, which Terminate leaves.
 */
#include "quillon/vcl/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

#include "quillon/platform/application_window.h"
#include "quillon/platform/file_operation_ui.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/properties.h"
#include "quillon/vcl/file_operation_dialogs.h"
#include "quillon/vcl/forms.h"

namespace quillon::vcl {

TApplication* Application = nullptr;

namespace {

// The Qt application that TApplication makes: the last line of defence, so that nothing a handler throws
// unwinds through Qt's own frames.
class GuardedApplication final : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      // The sender is null because only the receiving QObject is known at this level, not a
      // framework component.
      HandleCurrentException(nullptr);
      return false;
    }
  }
};

// The application object as the source of the window that owns the shell's dialogs. Qt
// makes a widget's window with the widget, so a main form's window exists as soon as the
// form does; a Qt application has no window of its own, so without a main form there is
// no owner.
class MainFormWindows final : public platform::ApplicationWindows {
 public:
  bool HasMainForm() const override { return Application != nullptr && Application->MainForm() != nullptr; }
  bool MainFormHandleAllocated() const override {
    return HasMainForm() && Application->MainForm()->Widget() != nullptr;
  }
  platform::HWND MainFormHandle() const override {
    return HasMainForm() ? Application->MainWindow() : nullptr;
  }
  platform::HWND ApplicationHandle() const override { return nullptr; }
};

MainFormWindows main_form_windows;

platform::FileOperationUiFactory dialogs_factory =
    [](platform::HWND owner) -> std::unique_ptr<platform::FileOperationUi> {
  return std::make_unique<FileOperationDialogs>(static_cast<QWidget*>(owner));
};

std::string MessageOf(const std::exception& e) {
  if (const auto* framework = dynamic_cast<const rtl::Exception*>(&e)) return framework->Message();
  return e.what();
}

}  // namespace

const rtl::TClass& TApplication::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TApplication>("TApplication", &rtl::TComponent::StaticClass()).Build();
  return cls;
}

TApplication::TApplication(int& argc, char** argv) : rtl::TComponent(nullptr) {
  // Thrown before anything is published, and a constructor that throws runs no destructor body, so
  // the existing object stays registered.
  if (Application) throw rtl::Exception("An application object exists already");
  if (!QCoreApplication::instance()) own_qt_ = std::make_unique<GuardedApplication>(argc, argv);
  // Cuts only the last suffix: "my.tool.exe" gives "my.tool". The fallback below takes the file
  // name from argv[0] with its suffix.
  title_ = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
  if (title_.empty() && argc > 0 && argv[0])
    title_ = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString();
  Application = this;
  platform::InstallApplicationWindows(&main_form_windows);
  platform::InstallFileOperationUiFactory(&dialogs_factory);
}

// The loop depends on a deleted component leaving its owner's list, and it asks for the count
// again on each pass, so a component may take others with it.
TApplication::~TApplication() {
  // The forms go first (while Qt still runs), then the Qt application.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  main_form_ = nullptr;
  platform::InstallFileOperationUiFactory(nullptr);
  platform::InstallApplicationWindows(nullptr);
  Application = nullptr;
  // Null when the QApplication was made elsewhere; Qt then outlives this object.
  own_qt_.reset();
}

void TApplication::Run() {
  if (!main_form_) return;
  terminated_ = false;
  CallGuarded(this, [this] { main_form_->Show(); });
  // QCoreApplication::quit has no effect before a loop runs, so a Terminate made while the form
  // was being shown is noticed only through the flag. A form that did not become visible would
  // leave a loop with no window to close.
  if (terminated_ || !main_form_->Visible()) return;
  QApplication::exec();
}

void TApplication::Terminate() {
  terminated_ = true;
  QCoreApplication::quit();
}

void TApplication::ProcessMessages() {
  QCoreApplication::processEvents();
}

QWidget* TApplication::MainWindow() const {
  return main_form_ ? main_form_->Widget() : nullptr;
}

std::string TApplication::ExeName() const {
  return QCoreApplication::applicationFilePath().toStdString();
}

void TApplication::FormClosed(TForm* form) {
  if (form == main_form_) Terminate();
}

// Must be called while an exception is being handled, since the bare throw rethrows it to find its
// type. The inner try reports it; the outer one catches what OnException or the message box throws
// in turn, shows that, and falls back to stderr if showing fails too.
void TApplication::HandleException(rtl::TObject* Sender) noexcept {
  try {
    try {
      throw;
    } catch (const std::exception& e) {
      if (OnException)
        OnException(Sender, e);
      else
        ShowException(e);
    } catch (...) {
      // A thrown object outside std::exception carries no readable text, so the handler is given
      // this one and its signature stays the same.
      const rtl::Exception unknown("Unknown error");
      if (OnException)
        OnException(Sender, unknown);
      else
        ShowException(unknown);
    }
  } catch (const std::exception& e) {
    try {
      ShowException(e);
    } catch (...) {
      std::fprintf(stderr, "%s\n", e.what());
    }
  } catch (...) {
    std::fprintf(stderr, "Unknown error\n");
  }
}

void TApplication::ShowException(const std::exception& E) {
  const QString text = QString::fromStdString(MessageOf(E));
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_), text, QMessageBox::Ok, MainWindow());
  box.exec();
}

// Has the same precondition as HandleException: an exception must be current, or the bare throw
// ends the program.
void HandleCurrentException(rtl::TObject* Sender) noexcept {
  if (Application) {
    Application->HandleException(Sender);
    return;
  }
  try {
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", MessageOf(e).c_str());
  } catch (...) {
    std::fprintf(stderr, "Unknown error\n");
  }
}

}  // namespace quillon::vcl
