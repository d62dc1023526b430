// The file-operation UI of a command-line program: questions asked on a terminal (or on
// whatever feeds standard input, as `rm -i` does), a progress bar on standard error when
// that is a terminal, and errors printed there.
//
// An answer that cannot be read (end of input) is "no": nothing is overwritten or deleted
// unasked.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "quillon/platform/file_operation_ui.h"

namespace quillon::platform {

class TerminalFileOperationUi final : public FileOperationUi {
 public:
  // Questions read from `in` and written to `out`, as are errors and the progress bar.
  // `progress_bar`: whether to draw one (by default when `out` is a terminal).
  TerminalFileOperationUi(std::FILE* in, std::FILE* out, bool progress_bar);
  // Standard input and standard error; the bar when standard error is a terminal.
  TerminalFileOperationUi();

  // From now on every operation is asked to stop. Safe in a signal handler (Ctrl-C).
  static void RequestCancel();
  // Forgets an earlier RequestCancel.
  static void ResetCancel();

  bool ShowsProgress() const override { return progress_bar_; }
  void BeginProgress(const ProgressTotals& totals) override;
  void UpdateProgress(const ProgressState& state) override;
  void EndProgress() override;
  bool CancelRequested() override;
  bool ConfirmDelete(const std::string& first, std::uint64_t count, bool to_trash) override;
  bool ConfirmMakeFolder(const std::string& path) override;
  CollisionAnswer AskCollision(const CollisionQuestion& question) override;
  void ShowError(const std::string& path, const std::string& reason) override;

 private:
  // Writes the question, reads one line; false at the end of input.
  bool Ask(const std::string& question, std::string& answer);
  bool YesNo(const std::string& question);
  void ClearBar();
  void DrawBar();

  std::FILE* in_;
  std::FILE* out_;
  bool progress_bar_;
  bool bar_shown_ = false;
  ProgressTotals totals_;
  ProgressState state_;
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace quillon::platform
