// The application's default error handling: errors of handlers never cross Qt's dispatch; they go to
// OnException or to a message box, and the program goes on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "quillon/rtl/exceptions.h"
#include "quillon/vcl/application.h"
#include "quillon/vcl/forms.h"
#include "quillon/vcl/stdctrls.h"

namespace quillon::vcl {
namespace {

// Records what reaches OnException while it lives.
class ErrorRecorder {
 public:
  // The handler captures this and sits in the global Application, so the recorder must stay where
  // it was built for as long as the handler is set.
  ErrorRecorder() {
    Application->OnException = [this](rtl::TObject* sender, const std::exception& e) {
      senders.push_back(sender);
      messages.emplace_back(e.what());
    };
  }
  // Clears the handler before the vectors it writes to are gone. It sets null and not the earlier
  // handler, so recorders do not nest.
  ~ErrorRecorder() { Application->OnException = nullptr; }
  std::vector<rtl::TObject*> senders;
  std::vector<std::string> messages;
};

TEST(Application, HandlerErrorsGoToOnExceptionAndTheProgramGoesOn) {
  ErrorRecorder errors;
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  int calls = 0;
  button->SetOnClick([&](rtl::TObject*) {
    // One error of the library's own type and one plain standard error: both must arrive, as
    // OnException takes a std::exception.
    if (++calls == 1) throw rtl::EConvertError("Invalid argument to date encode");
    throw std::runtime_error("plain");
  });
  QTest::mouseClick(button->ButtonWidget(), Qt::LeftButton);
  // The second click proves that the first error left the button and its dispatch working.
  QTest::mouseClick(button->ButtonWidget(), Qt::LeftButton);
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(errors.messages.size(), 2u);
  EXPECT_EQ(errors.messages[0], "Invalid argument to date encode");
  EXPECT_EQ(errors.messages[1], "plain");
  // The sender reported is the control whose handler threw.
  EXPECT_EQ(errors.senders[0], button);
}

// An object whose event handling throws, past every handler guard: the Qt application catches it.
class ThrowingObject : public QObject {
 public:
  // Only the User event throws; the others keep QObject's handling, so the object otherwise
  // behaves normally.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw rtl::Exception("from an event");
    return QObject::event(e);
  }
};

TEST(Application, TheQtApplicationCatchesWhatReachesIt) {
  ErrorRecorder errors;
  ThrowingObject object;
  QEvent event(QEvent::User);
  // An event whose handling threw counts as not handled, so sendEvent returns false and does not
  // pass the exception on to the test.
  EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(errors.messages[0], "from an event");
}

TEST(Application, DefaultHandlingShowsTheMessageInABox) {
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetOnClick([](rtl::TObject*) { throw rtl::EInOutError(2, "No such file or directory"); });
  QString shown_text;
  QString shown_title;
  // The box is modal: read it and close it from the event loop it runs.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // With no box the texts stay empty, and the comparisons after the click report it.
    if (!box) return;
    shown_text = box->text();
    shown_title = box->windowTitle();
    box->accept();
  });
  // Returns only after the box is closed, which is why the timer has to be queued before the
  // click.
  QTest::mouseClick(button->ButtonWidget(), Qt::LeftButton);
  EXPECT_EQ(shown_text, "No such file or directory");
  EXPECT_EQ(shown_title.toStdString(), Application->Title());
  EXPECT_FALSE(Application->Title().empty());
}

TEST(Application, AnErrorInOnExceptionFallsBackToTheBox) {
  // The handler itself fails, so the error has to be shown some other way and must not call the
  // handler again without end.
  Application->OnException = [](rtl::TObject*, const std::exception&) { throw std::runtime_error("again"); };
  QString shown_text;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown_text = box->text();
      box->accept();
    }
  });
  // Runs the callable under the same guard without any control, hence the null sender.
  CallGuarded(nullptr, [] { throw rtl::Exception("first"); });
  Application->OnException = nullptr;
  // The box shows the handler's own error, not the "first" that led to it.
  EXPECT_EQ(shown_text, "again");
}

TEST(Application, MainFormAndItsWindow) {
  // Holds only while no main form is left over from another test, so the tests here that create
  // one also delete it.
  EXPECT_EQ(Application->MainWindow(), nullptr);
  TForm* form = nullptr;
  // CreateForm makes the form and stores it through the pointer passed in; here it also becomes
  // the main form.
  Application->CreateForm(form);
  EXPECT_EQ(Application->MainForm(), form);
  EXPECT_EQ(Application->MainWindow(), form->Widget());
  EXPECT_FALSE(Application->ExeName().empty());
  delete form;
  // Deleting the main form must clear the application's pointer to it, or MainForm would return a
  // dead object.
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(Application, RunShowsTheMainFormAndEndsWhenItCloses) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  bool shown = false;
  form->SetOnShow([&](rtl::TObject*) { shown = true; });
  // Queued before Run because Run blocks: the timer fires once its event loop turns, and closing
  // the form ends that loop.
  QTimer::singleShot(0, [&] { form->Close(); });
  Application->Run();  // returns: the main form closed
  EXPECT_TRUE(shown);
  EXPECT_TRUE(Application->Terminated());
  // Closing did not free the form, so the test still owns it.
  delete form;
}

TEST(Application, OnlyOneApplicationObject) {
  int argc = 1;
  char name[] = "second";
  char* argv[] = {name, nullptr};
  // The test program already has its Application, so building another must throw and leave the
  // first in place.
  EXPECT_THROW(TApplication second(argc, argv), rtl::Exception);
}

}  // namespace
}  // namespace quillon::vcl
