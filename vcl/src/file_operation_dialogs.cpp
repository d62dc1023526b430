/*
 * Puts the questions and the progress of a file operation into Qt windows. BeginProgress creates
 * the progress dialog and keeps the totals, UpdateProgress and CancelRequested work on it during
 * the operation, and EndProgress destroys it. Both of those also run the event loop, sharing
 * last_pump_ so that this costs little when they are called often. The questions are separate
 * message boxes that block until answered, and dismissing one counts as No or as cancel.
 */
#include "quillon/vcl/file_operation_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>

namespace quillon::vcl {

using platform::CollisionAction;
using platform::CollisionAnswer;
using platform::CollisionQuestion;
using platform::ProgressState;
using platform::ProgressTotals;

namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

QString Title(const ProgressTotals& totals) {
  return Text(totals.title.empty() ? totals.verb : totals.title);
}

// QProgressDialog counts in int, which 64-bit byte totals may exceed, so progress is scaled to
// this fixed range.
constexpr int kSteps = 1000;

}  // namespace

FileOperationDialogs::FileOperationDialogs(QWidget* parent) : parent_(parent) {}

FileOperationDialogs::~FileOperationDialogs() = default;

QProgressDialog* FileOperationDialogs::ProgressDialog() const {
  return progress_.get();
}

void FileOperationDialogs::BeginProgress(const ProgressTotals& totals) {
  // Kept because later updates carry just the amounts done.
  totals_ = totals;
  progress_ = std::make_unique<QProgressDialog>(parent_.data());
  progress_->setWindowTitle(Title(totals));
  progress_->setWindowModality(Qt::WindowModal);
  progress_->setRange(0, kSteps);
  progress_->setMinimumDuration(400);  // short operations never flash a window
  // Otherwise Qt would reset and hide the dialog on reaching the maximum, while the operation may
  // still have work to finish before EndProgress.
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  progress_->setLabelText(Text(totals.verb));
  // Starts Qt's clock for the minimum duration set above.
  progress_->setValue(0);
}

void FileOperationDialogs::UpdateProgress(const ProgressState& state) {
  if (!progress_) return;
  // Measures by bytes when their total is known, else by items.
  const std::uint64_t total = totals_.bytes > 0 ? totals_.bytes : totals_.items;
  const std::uint64_t done = totals_.bytes > 0 ? state.bytes_done : state.items_done;
  // 3,000 of 12,000 bytes gives step 250. The cap holds the bar at its end if more is done than
  // was announced, and a total of 0 stays at step 0.
  const auto step = total == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(kSteps, done * kSteps / total));
  QString label = Text(totals_.verb) + QStringLiteral(" %1 of %2").arg(state.items_done).arg(totals_.items);
  if (totals_.show_names && !state.current.empty()) label += QLatin1Char('\n') + Text(state.current);
  const auto now = std::chrono::steady_clock::now();
  // Within 50 ms of the last pump an update is dropped, so many small files do not slow the work
  // with repainting. The last step is let through, so that the bar reaches its end.
  if (now - last_pump_ < std::chrono::milliseconds(50) && step < kSteps) return;
  progress_->setLabelText(label);
  progress_->setValue(step);
  Pump();
}

void FileOperationDialogs::EndProgress() {
  progress_.reset();
}

// Lets Qt repaint and handle clicks for up to 10 ms. The time is noted first, so a call made from
// within an event handler sees a recent pump.
void FileOperationDialogs::Pump() {
  last_pump_ = std::chrono::steady_clock::now();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool FileOperationDialogs::CancelRequested() {
  if (!progress_) return false;
  // Keeps the Cancel button responsive during a long stretch without updates, as the click is
  // noticed only when events are processed.
  if (std::chrono::steady_clock::now() - last_pump_ >= std::chrono::milliseconds(50)) Pump();
  return progress_->wasCanceled();
}

// Names a single item and counts several: 3 gives "Move these 3 items to the trash?". No is the
// default button, so a stray Enter deletes nothing.
bool FileOperationDialogs::ConfirmDelete(const std::string& first, std::uint64_t count, bool to_trash) {
  const QString what =
      count == 1 ? QStringLiteral("\"%1\"").arg(Text(first)) : QStringLiteral("these %1 items").arg(count);
  const QString question = to_trash ? QStringLiteral("Move %1 to the trash?").arg(what)
                                    : QStringLiteral("Delete %1 for good? This cannot be undone.").arg(what);
  return QMessageBox::question(
             parent_.data(), to_trash ? QStringLiteral("Move to trash") : QStringLiteral("Delete"), question,
             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool FileOperationDialogs::ConfirmMakeFolder(const std::string& path) {
  return QMessageBox::question(parent_.data(), QStringLiteral("Make folder"),
                               QStringLiteral("The folder \"%1\" does not exist. Make it?").arg(Text(path)),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

CollisionAnswer FileOperationDialogs::AskCollision(const CollisionQuestion& question) {
  QMessageBox box(parent_.data());
  box.setIcon(QMessageBox::Question);
  box.setWindowTitle(QStringLiteral("Name already taken"));
  // The two-argument arg() fills both places in one pass, so a file name that contains "%2" is
  // shown as it is.
  box.setText(
      QStringLiteral("\"%1\" already exists%2.")
          .arg(Text(question.target), question.target_is_folder ? QStringLiteral(" (a folder)") : QString()));
  box.setInformativeText(QStringLiteral("What should happen to \"%1\"?").arg(Text(question.source)));
  QPushButton* overwrite = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::AcceptRole);
  QPushButton* skip = box.addButton(QStringLiteral("&Skip"), QMessageBox::RejectRole);
  QPushButton* rename = box.addButton(QStringLiteral("&Keep both"), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  // Enter skips and so leaves the existing file alone, while Escape cancels.
  box.setDefaultButton(skip);
  box.setEscapeButton(cancel);
  // The box takes ownership of the check box, which must therefore be read before the box goes out
  // of scope.
  box.setCheckBox(new QCheckBox(QStringLiteral("Do the same for every other name that is taken")));
  box.exec();
  const bool for_all = box.checkBox()->isChecked();
  const QAbstractButton* clicked = box.clickedButton();
  // Overwrite and Keep both share a role, so the pointers tell them apart.
  if (clicked == overwrite) return {CollisionAction::kOverwrite, for_all};
  if (clicked == rename) return {CollisionAction::kRename, for_all};
  if (clicked == skip) return {CollisionAction::kSkip, for_all};
  // Cancelling ignores the check box, since there are no further names to apply it to.
  return {CollisionAction::kCancel, false};
}

platform::FailureAction FileOperationDialogs::AskAboutFailure(const std::string& path,
                                                              const std::string& reason) {
  QMessageBox box(parent_.data());
  box.setIcon(QMessageBox::Warning);
  box.setWindowTitle(QStringLiteral("File operation failed"));
  box.setText(Text(reason));
  // Qt offers its details button when there is detailed text, so an empty path adds none.
  if (!path.empty()) box.setDetailedText(Text(path));
  QPushButton* skip = box.addButton(QStringLiteral("&Skip"), QMessageBox::AcceptRole);
  QPushButton* retry = box.addButton(QStringLiteral("&Retry"), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  // Enter tries again; Escape, through the next line, cancels.
  box.setDefaultButton(retry);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == skip) return platform::FailureAction::kSkip;
  if (box.clickedButton() == retry) return platform::FailureAction::kRetry;
  return platform::FailureAction::kCancel;
}

// Just informs: no button is added, so Qt supplies OK, and there is no answer to return.
void FileOperationDialogs::ShowError(const std::string& path, const std::string& reason) {
  QMessageBox box(parent_.data());
  box.setIcon(QMessageBox::Warning);
  box.setWindowTitle(QStringLiteral("File operation failed"));
  box.setText(Text(reason));
  if (!path.empty()) box.setDetailedText(Text(path));
  box.exec();
}

}  // namespace quillon::vcl
