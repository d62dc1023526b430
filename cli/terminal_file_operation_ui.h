// The file-operation UI of the command-line tool: questions asked on a terminal (or on
// whatever feeds standard input, as `rm -i` does), a progress bar on standard error when
// that is a terminal, and errors printed there in the tool's style ("quillon copy: ...").
//
// An answer that cannot be read (end of input) is "no": nothing is overwritten or deleted
// unasked. Such questions are counted in the command's QuestionRecord, so that the command
// can say that nobody could be asked rather than that somebody said no.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "quillon/platform/file_operation_ui.h"

namespace quillon::cli {

// What the questions of one command came to, kept by the command across the UIs the engine
// makes for it.
struct QuestionRecord {
  enum class Question { kNone, kMakeFolder, kCollision, kDelete, kFailure };
  // The last question taken as "no" because standard input, not a terminal, gave no answer.
  Question unanswered = Question::kNone;
};

class TerminalFileOperationUi final : public platform::FileOperationUi {
 public:
  // Questions read from `in` and written to `out`, as are errors and the progress bar.
  // `progress_bar`: whether to draw one. `command`: the tool's command, for messages.
  TerminalFileOperationUi(std::FILE* in, std::FILE* out, bool progress_bar, std::string command,
                          QuestionRecord* record = nullptr);
  // Standard input and standard error; the bar when standard error is a terminal. Standard
  // input must be unbuffered (setvbuf before its first use), so that waiting on its
  // descriptor sees every answer; Ctrl-C then ends the wait for one (console.h).
  TerminalFileOperationUi(std::string command, QuestionRecord* record);

  // Words added to the question whether to make a missing target folder, such as what else
  // the user might have meant.
  void SetMakeFolderNote(std::string note) { make_folder_note_ = std::move(note); }

  bool ShowsProgress() const override { return progress_bar_; }
  void BeginProgress(const platform::ProgressTotals& totals) override;
  void UpdateProgress(const platform::ProgressState& state) override;
  void EndProgress() override;
  // Whether a cancel was requested (console.h: Ctrl-C, or RequestCancel).
  bool CancelRequested() override;
  bool ConfirmDelete(const std::string& first, std::uint64_t count, bool to_trash) override;
  bool ConfirmMakeFolder(const std::string& path) override;
  platform::CollisionAnswer AskCollision(const platform::CollisionQuestion& question) override;
  void ShowError(const std::string& path, const std::string& reason) override;
  platform::FailureAction AskAboutFailure(const std::string& path, const std::string& reason) override;

  // A failure as the engine words it ("cannot copy 'a' to 'b': No space left on device") in
  // the tool's style: the system's reason in lower case, and none where it would only say
  // "Invalid argument" after a refusal that says why itself; what is not printable in the
  // names it holds is escaped (Printable).
  static std::string ToolStyle(const std::string& reason);

  // The bar's text for `totals` and `state` after `elapsed`, at most `width` bytes: title,
  // bar, percentage, bytes done of all (with the rate and the time left once they can be
  // told), items done of all, and the current name.
  static std::string BarText(const platform::ProgressTotals& totals, const platform::ProgressState& state,
                             std::chrono::steady_clock::duration elapsed, std::size_t width);

 private:
  // Writes the question, reads one line; false at the end of input.
  bool Ask(QuestionRecord::Question kind, const std::string& question, std::string& answer);
  bool YesNo(QuestionRecord::Question kind, const std::string& question);
  void ClearBar();
  void DrawBar();

  std::FILE* in_;
  std::FILE* out_;
  bool progress_bar_;
  std::string command_;
  QuestionRecord* record_;
  std::string make_folder_note_;
  bool bar_shown_ = false;
  platform::ProgressTotals totals_;
  platform::ProgressState state_;
  std::chrono::steady_clock::time_point started_{};
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace quillon::cli
