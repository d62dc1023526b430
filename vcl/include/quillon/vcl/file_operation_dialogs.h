// The file-operation UI as Qt dialogs: a progress dialog with the title, the totals, the
// current file and a Cancel button; questions and errors as message boxes. Every dialog
// belongs to the parent window it is given (none: a window of its own).
//
// A program gets them with its application object: while a TApplication exists, every
// file operation's UI is these dialogs, owned by the request's window (the main form's
// once the form exists, else none).
#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <memory>

#include "quillon/platform/file_operation_ui.h"
#include "quillon/vcl_export.h"

class QProgressDialog;

namespace quillon::vcl {

class QUILLON_VCL_EXPORT FileOperationDialogs final : public platform::FileOperationUi {
 public:
  // Dialogs owned by `parent` (may be null). A QApplication must exist.
  explicit FileOperationDialogs(QWidget* parent);
  ~FileOperationDialogs() override;

  bool ShowsProgress() const override { return true; }
  void BeginProgress(const platform::ProgressTotals& totals) override;
  void UpdateProgress(const platform::ProgressState& state) override;
  void EndProgress() override;
  // True once Cancel was pressed in the progress dialog; keeps the dialog responsive.
  bool CancelRequested() override;
  bool ConfirmDelete(const std::string& first, std::uint64_t count, bool to_trash) override;
  bool ConfirmMakeFolder(const std::string& path) override;
  platform::CollisionAnswer AskCollision(const platform::CollisionQuestion& question) override;
  void ShowError(const std::string& path, const std::string& reason) override;
  // The failure with Skip, Retry and Cancel, as the desktop's file managers offer them.
  platform::FailureAction AskAboutFailure(const std::string& path, const std::string& reason) override;

  // The progress dialog while one is open, for tests and for programs that style it.
  QProgressDialog* ProgressDialog() const;

 private:
  void Pump();

  QPointer<QWidget> parent_;
  std::unique_ptr<QProgressDialog> progress_;
  platform::ProgressTotals totals_;
  std::chrono::steady_clock::time_point last_pump_{};
};

}  // namespace quillon::vcl
