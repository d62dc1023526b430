// The file-operation UI as Qt dialogs: a progress dialog with the title, the totals, the
// current file and a Cancel button; questions and errors as message boxes. Every dialog
// belongs to the parent window it is given (none: a window of its own).
//
// A program turns them on once, after making its application object:
//
//   TApplication app(argc, argv);
//   quillon::platform::InstallQtFileOperationUi();
//
// From then on TFOperation's requests carry the main form's window (or none before it
// exists) and their dialogs belong to it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <memory>

#include "quillon/platform/file_operation_ui.h"

class QProgressDialog;

namespace quillon::platform {

class QtFileOperationUi final : public FileOperationUi {
 public:
  // Dialogs owned by `parent` (may be null). A QApplication must exist.
  explicit QtFileOperationUi(QWidget* parent);
  ~QtFileOperationUi() override;

  bool ShowsProgress() const override { return true; }
  void BeginProgress(const ProgressTotals& totals) override;
  void UpdateProgress(const ProgressState& state) override;
  void EndProgress() override;
  // True once Cancel was pressed in the progress dialog; keeps the dialog responsive.
  bool CancelRequested() override;
  bool ConfirmDelete(const std::string& first, std::uint64_t count, bool to_trash) override;
  bool ConfirmMakeFolder(const std::string& path) override;
  CollisionAnswer AskCollision(const CollisionQuestion& question) override;
  void ShowError(const std::string& path, const std::string& reason) override;

  // The progress dialog while one is open, for tests and for programs that style it.
  QProgressDialog* ProgressDialog() const;

 private:
  void Pump();

  QPointer<QWidget> parent_;
  std::unique_ptr<QProgressDialog> progress_;
  ProgressTotals totals_;
  std::chrono::steady_clock::time_point last_pump_{};
};

// Makes every later request's UI the Qt dialogs, owned by the request's window (hwnd, a
// QWidget*), and registers the application object (quillon::vcl::Application) as the
// source of that window: its main form once the form exists. Call with a QApplication in
// place; calling again changes nothing.
void InstallQtFileOperationUi();

}  // namespace quillon::platform
