/*
 * Opens the modal message box and file dialog and answers them from inside their own event loops.
 * Both tests queue an action with WhenModal before making the call that opens a dialog, because
 * that call does not return until the action has closed it. What an action reads from the dialog
 * goes into locals of the test and is compared once the call is back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "quillon/vcl/dialogs.h"
#include "support/temp_tree.h"

namespace {

using namespace quillon::vcl;

// Runs `act` on the modal dialog once it is open.
void WhenModal(std::function<void(QWidget*)> act) {
  // A zero timeout fires when an event loop next runs, here the dialog's own, so the action has to
  // be queued before the dialog opens.
  QTimer::singleShot(0, [act = std::move(act)] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    act(modal);
  });
}

TEST(Dialogs, MessageBoxShowsTheTextAndReturnsTheButtonPressed) {
  QString text, title;
  QStringList captions;
  WhenModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    text = box->text();
    title = box->windowTitle();
    for (QAbstractButton* b : box->buttons()) captions << b->text();
    // Clicking waits for a second pass, so the captions are all copied before the box closes.
    for (QAbstractButton* b : box->buttons())
      if (b->text() == "&No") b->click();
  });
  const TModalResult result = MessageDlg("Line one\n\rline two", TMsgDlgType::mtConfirmation,
                                         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0);
  EXPECT_EQ(result, mrNo);
  EXPECT_EQ(text, "Line one\n\rline two");
  EXPECT_EQ(title, "Confirm");
  captions.sort();
  EXPECT_EQ(captions, (QStringList{"&No", "&Yes"}));

  // No button is pressed here: closing the box gives mrCancel even though OK was the one button
  // offered.
  WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(MessageDlg("x", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, 0), mrCancel);
}

TEST(Dialogs, OpenDialogStartsAtTheFileAndReturnsTheChosenPath) {
  quillon::test::TempTree tree;
  const std::string file = tree.WriteFile("notes.txt", "x");
  QStringList filters;
  QString selected_filter;
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    selected_filter = dialog->selectedNameFilter();
    QMetaObject::invokeMethod(dialog, "accept");  // as the Open button does
  });
  TOpenDialog dialog(nullptr);
  dialog.SetFileName(file);
  dialog.SetFilter("All Files |*.*|Texts|*.txt;*.md");
  // Filters count from 1: the 0 set here selects the first filter, and after Execute the index
  // reads 1.
  dialog.SetFilterIndex(0);
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), file);
  EXPECT_EQ(filters, (QStringList{"All Files (*)", "Texts (*.txt *.md)"}));
  EXPECT_EQ(selected_filter, QString("All Files (*)"));
  EXPECT_EQ(dialog.FilterIndex(), 1);

  WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  dialog.SetFileName("*.*");
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), "*.*");
}

}  // namespace
