// The Qt dialogs of file operations, answered by clicking their buttons off screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <functional>

#include "quillon/f_operation.h"
#include "quillon/platform/application_window.h"
#include "quillon/platform/posix_file_operation_engine.h"
#include "quillon/vcl/application.h"
#include "quillon/vcl/file_operation_dialogs.h"
#include "quillon/vcl/forms.h"
#include "support/temp_tree.h"

namespace quillon::vcl {
namespace {

using platform::CollisionAction;
using platform::CollisionAnswer;
using platform::ProgressTotals;

// Runs `answer` on the next modal dialog as soon as it is open.
void AnswerNextDialog(std::function<void(QWidget*)> answer) {
  // Polls every 5 ms instead of firing once, because the dialog may open only after the code under
  // test has done some work, such as the copy in the last test. It must be called before the
  // blocking call that opens the dialog.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      // Stopped before answering, so that one call answers one dialog even if the answer itself
      // runs events and a further dialog comes up.
      timer->stop();
      // The timer owns the lambda now running, so it cannot be deleted on the spot; deleteLater
      // puts that off until control is back in an event loop.
      timer->deleteLater();
      answer(dialog);
    }
  });
  timer->start(5);
}

// Compares whole captions with the mnemonic mark taken out, so "&Yes" is found as "Yes". The text
// is a copy, and the button keeps its mark.
void Click(QWidget* dialog, const QString& text) {
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    if (button->text().remove(QLatin1Char('&')) == text) {
      button->click();
      // The click may close the dialog, so the search ends here without touching the other
      // buttons.
      return;
    }
  }
  ADD_FAILURE() << "no button " << text.toStdString();
}

TEST(FileOperationDialogs, QuestionsBelongToTheParentAndReturnTheAnswer) {
  QWidget parent;
  FileOperationDialogs ui(&parent);
  QWidget* seen_parent = nullptr;
  QString text;
  // Capturing locals by reference works because ConfirmDelete blocks until the lambda has run; the
  // locals outlive the dialog.
  AnswerNextDialog([&](QWidget* dialog) {
    seen_parent = dialog->parentWidget();
    text = static_cast<QMessageBox*>(dialog)->text();
    Click(dialog, "Yes");
  });
  EXPECT_TRUE(ui.ConfirmDelete("/x/report.odt", 1, true));
  EXPECT_EQ(seen_parent, &parent);
  EXPECT_TRUE(text.contains("Move \"/x/report.odt\" to the trash?")) << text.toStdString();

  AnswerNextDialog([](QWidget* dialog) { Click(dialog, "No"); });
  EXPECT_FALSE(ui.ConfirmMakeFolder("/new"));
}

TEST(FileOperationDialogs, CollisionsOfferEveryAnswerOnceOrForAll) {
  FileOperationDialogs ui(nullptr);
  struct Case {
    const char* button;
    bool check;
    CollisionAction action;
    bool for_all;
  };
  // In the last row the box is ticked and for_all is still expected to be false: a cancel ends the
  // question as it is, while Skip and Keep both carry the tick into the answer.
  for (const Case& c : {Case{"Overwrite", false, CollisionAction::kOverwrite, false},
                        Case{"Skip", true, CollisionAction::kSkip, true},
                        Case{"Keep both", true, CollisionAction::kRename, true},
                        Case{"Cancel", true, CollisionAction::kCancel, false}}) {
    SCOPED_TRACE(c.button);
    AnswerNextDialog([&](QWidget* dialog) {
      if (c.check) dialog->findChild<QCheckBox*>()->setChecked(true);
      Click(dialog, c.button);
    });
    const CollisionAnswer answer = ui.AskCollision({"/a/x", "/b/x", false});
    EXPECT_EQ(answer.action, c.action);
    EXPECT_EQ(answer.for_all, c.for_all);
  }
}

TEST(FileOperationDialogs, AFailedItemCanBeSkippedRetriedOrCancelled) {
  FileOperationDialogs ui(nullptr);
  struct Case {
    const char* button;
    platform::FailureAction action;
  };
  for (const Case& c :
       {Case{"Skip", platform::FailureAction::kSkip}, Case{"Retry", platform::FailureAction::kRetry},
        Case{"Cancel", platform::FailureAction::kCancel}}) {
    SCOPED_TRACE(c.button);
    QString text;
    AnswerNextDialog([&](QWidget* dialog) {
      text = static_cast<QMessageBox*>(dialog)->text();
      Click(dialog, c.button);
    });
    // The message already names the path, and the dialog must show it unchanged, with nothing
    // added from the first argument.
    EXPECT_EQ(ui.AskAboutFailure("/p", "cannot read '/p': Permission denied"), c.action);
    EXPECT_EQ(text, "cannot read '/p': Permission denied");
  }
}

TEST(FileOperationDialogs, TheProgressDialogShowsTheWorkAndItsCancelStopsIt) {
  QWidget parent;
  FileOperationDialogs ui(&parent);
  ProgressTotals totals;
  totals.title = "Backing up";
  totals.verb = "Copying";
  totals.items = 4;
  totals.bytes = 1000;
  // Unlike the questions above, the progress dialog does not block: BeginProgress returns, so the
  // test works on the dialog directly and needs no timer.
  ui.BeginProgress(totals);
  QProgressDialog* dialog = ui.ProgressDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->parentWidget(), &parent);
  EXPECT_EQ(dialog->windowTitle(), "Backing up");
  ui.UpdateProgress({2, 1000, "/src/big.iso"});
  // The bar follows the second number, 1000, and not the 2 items before it.
  EXPECT_EQ(dialog->value(), 1000);
  EXPECT_TRUE(dialog->labelText().contains("/src/big.iso")) << dialog->labelText().toStdString();
  EXPECT_FALSE(ui.CancelRequested());
  // Sets the dialog's cancelled state without a mouse press; CancelRequested has to report it from
  // then on.
  dialog->cancel();
  EXPECT_TRUE(ui.CancelRequested());
  // After this call ProgressDialog() gives null, so the pointer taken earlier must not be used
  // again.
  ui.EndProgress();
  EXPECT_EQ(ui.ProgressDialog(), nullptr);
}

TEST(FileOperationDialogs, ErrorsAreShownWithTheReason) {
  FileOperationDialogs ui(nullptr);
  QString text;
  AnswerNextDialog([&](QWidget* dialog) {
    text = static_cast<QMessageBox*>(dialog)->text();
    // Closes the box without depending on the caption of its button.
    static_cast<QMessageBox*>(dialog)->accept();
  });
  ui.ShowError("/p", "cannot copy '/p' to '/q': No space left on device");
  EXPECT_EQ(text, "cannot copy '/p' to '/q': No space left on device");
}

TEST(FileOperationDialogs, TheApplicationObjectsDialogsBelongToItsMainForm) {
  ASSERT_NE(Application, nullptr);
  // Without a main form there is no owner window, so this must be checked before SetMainForm.
  EXPECT_EQ(platform::OwnerWindowForDialogs(), nullptr);
  auto* form = new TForm(Application);
  Application->SetMainForm(form);
  EXPECT_EQ(platform::OwnerWindowForDialogs(), form->Widget());

  // A real request: the collision question comes up owned by the main form.
  const test::TempTree tree;
  tree.WriteFile("a.txt", "a");
  tree.MakeDir("out");
  tree.WriteFile("out/a.txt", "out/a");
  TFOperation op(nullptr);
  op.Source()->Add(tree.Path("a.txt"));
  // The target is a folder that already holds an a.txt, so copying there collides; Keep both then
  // writes the new content "a" to "a (2).txt". The question comes up although ofSilent is set.
  op.Distination()->Add(tree.Path("out"));
  op.SetFlags({TOperationFlag::ofSilent});
  QWidget* owner = nullptr;
  AnswerNextDialog([&](QWidget* dialog) {
    owner = dialog->parentWidget();
    Click(dialog, "Keep both");
  });
  EXPECT_TRUE(op.Execute());
  EXPECT_EQ(owner, form->Widget());
  EXPECT_EQ(tree.Read("out/a (2).txt"), "a");
  // Application outlives this test, so it has to let go of the form before the form is deleted.
  Application->SetMainForm(nullptr);
  delete form;
}

}  // namespace
}  // namespace quillon::vcl
