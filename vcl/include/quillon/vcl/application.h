// The application object: makes the Qt application, creates the forms, runs the event loop, and is the
// last stop of every error that an event handler lets out.
//
//   int main(int argc, char** argv) {
//     TApplication app(argc, argv);
//     Application->Initialize();
//     Application->CreateForm(Form1);
//     Application->Run();
//   }
//
// While it exists, the application object is the source of the window that the shell's dialogs belong to
// (its main form's), and file operations ask through the Qt dialogs of file_operation_dialogs.h.
//
// No exception ever crosses Qt's event dispatch: the controls catch what their handlers throw and hand it
// to HandleException, and the Qt application that TApplication makes catches whatever else reaches it.
#pragma once

#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "quillon/rtl/component.h"
#include "quillon/vcl_export.h"

class QApplication;

namespace quillon::vcl {

class TForm;

// An error handler: Sender is the object whose handler failed (may be nullptr); E is the error.
using TExceptionEvent = std::function<void(rtl::TObject* Sender, const std::exception& E)>;

class QUILLON_VCL_EXPORT TApplication : public rtl::TComponent {
  QUILLON_CLASS(TApplication)

 public:
  // The process's application object; sets Application. Makes the Qt application from argc and argv
  // (which must outlive this object) unless the program made one already, in which case that one is
  // used as it is. Only one TApplication may exist at a time; a second fails with Exception.
  TApplication(int& argc, char** argv);
  // Frees the forms (it owns them) and the Qt application it made; clears Application, and file
  // operations go back to asking nobody.
  ~TApplication() override;

  // Readies the application; kept for the framework's program shape, it has nothing left to do.
  void Initialize() {}

  // Creates a form of class T owned by the application and stores it in Reference; the first form created
  // becomes the main form. The form reads its stored description in its constructor.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = nullptr;
    T* form = new T(this);
    Reference = form;
    if (!main_form_) main_form_ = form;
  }

  // Shows the main form and runs the event loop until the main form closes or Terminate is called.
  // Returns at once without a main form.
  void Run();
  // Ends the event loop at the next chance.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles the events waiting in the queue and returns.
  void ProcessMessages();

  TForm* MainForm() const { return main_form_; }
  // The window that dialogs of the program should belong to: the main form's, or nullptr.
  QWidget* MainWindow() const;

  // The full path of the running program.
  std::string ExeName() const;
  // The title of message boxes: the program's name unless set.
  const std::string& Title() const { return title_; }
  void SetTitle(std::string v) { title_ = std::move(v); }

  // Called with every error that reaches the application instead of the default handling.
  TExceptionEvent OnException;

  // The default handling of the error being handled (call it in a catch block): OnException when set,
  // else ShowException for a std::exception, else ShowException with "Unknown error". Never throws; an
  // error thrown by OnException itself goes to ShowException.
  void HandleException(rtl::TObject* Sender) noexcept;
  // A message box with the error's message and an OK button, owned by the main form; the program goes on
  // when the user closes it.
  void ShowException(const std::exception& E);

  // Sets the main form; the framework does this in CreateForm, and tests that make forms themselves.
  void SetMainForm(TForm* form) { main_form_ = form; }
  // Called by a form when it closes: closing the main form ends Run.
  void FormClosed(TForm* form);

 private:
  std::unique_ptr<QApplication> own_qt_;
  TForm* main_form_ = nullptr;
  std::string title_;
  bool terminated_ = false;
};

// The application object while one exists, else nullptr.
extern QUILLON_VCL_EXPORT TApplication* Application;

// Hands the error being handled (call in a catch block) to Application->HandleException, or writes it to
// standard error when there is no application object. Never throws.
QUILLON_VCL_EXPORT void HandleCurrentException(rtl::TObject* Sender) noexcept;

// Runs fn and hands any error it throws to HandleCurrentException: for every place where Qt calls code
// that may run an event handler.
template <class F>
void CallGuarded(rtl::TObject* Sender, F&& fn) noexcept {
  try {
    fn();
  } catch (...) {
    HandleCurrentException(Sender);
  }
}

}  // namespace quillon::vcl
