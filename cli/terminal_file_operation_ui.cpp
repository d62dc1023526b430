/*
 * Shows a file operation's progress and puts its questions on a terminal. Progress calls store the
 * latest state and redraw a one-line bar at a limited rate; questions and errors wipe that bar
 * before they print, and the next update brings it back. Every question goes through Ask, which
 * returns false on Ctrl-C or when the input ends without an answer. Each caller then picks its own
 * cautious result: no, skip or cancel.
 */
#include "terminal_file_operation_ui.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "console.h"
#include "messages.h"
#include "name_escaping.h"

namespace quillon::cli {

using platform::CollisionAction;
using platform::CollisionAnswer;

namespace {

int TerminalWidth(std::FILE* out) {
  const int columns = TerminalColumns(out);
  // Covers the 0 that stands for an unknown width as well as terminals too narrow for a bar.
  return columns > 20 ? columns : 80;
}

// Strips spaces at both ends, but line ends only at the back: " y \r" becomes "y".
std::string Trim(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}

// "512 B", "3.4 KiB", "1.2 GiB": three significant digits at most.
std::string Bytes(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(kUnits)) value /= 1024, ++unit;
  char text[32];
  if (unit == 0)
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  else
    std::snprintf(text, sizeof text, value < 10 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
  return text;
}

// "0:42", "12:05", "3:07:45".
std::string Duration(double seconds) {
  // Rounds to the nearest second: 41.6 becomes "0:42". From an hour on the hours are split off, so
  // 11265 gives "3:07:45".
  const auto total = static_cast<long long>(seconds + 0.5);
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  return text;
}

}  // namespace

// The streams and `record` are held by pointer and must outlive this object; `record` may be null.
TerminalFileOperationUi::TerminalFileOperationUi(std::FILE* in, std::FILE* out, bool progress_bar,
                                                 std::string command, QuestionRecord* record)
    : in_(in), out_(out), progress_bar_(progress_bar), command_(std::move(command)), record_(record) {
  if (progress_bar_) EnableTerminalControls(out_);
}

// Questions and the bar go to standard error, leaving standard output to the command's own
// results. The bar is drawn only when standard error is a terminal.
TerminalFileOperationUi::TerminalFileOperationUi(std::string command, QuestionRecord* record)
    : TerminalFileOperationUi(stdin, stderr, IsTerminal(stderr), std::move(command), record) {}

bool TerminalFileOperationUi::CancelRequested() {
  return CancelWasRequested();
}

void TerminalFileOperationUi::BeginProgress(const platform::ProgressTotals& totals) {
  totals_ = totals;
  state_ = {};
  started_ = std::chrono::steady_clock::now();
  // Set back to the clock's origin, so the first update is drawn without waiting for the interval.
  last_draw_ = {};
  DrawBar();
}

void TerminalFileOperationUi::UpdateProgress(const platform::ProgressState& state) {
  // Stored before the time check, so an update that is not drawn still counts in the next drawing.
  // At most about ten bars a second are written, however fast the updates come.
  state_ = state;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_draw_ < std::chrono::milliseconds(100)) return;
  last_draw_ = now;
  DrawBar();
}

void TerminalFileOperationUi::EndProgress() {
  ClearBar();
}

// Measures by bytes when their total is known, else by items. With 3 of 12 MiB done after 2
// seconds, 25% fills 5 of the 20 places, the rate is 1.5 MiB/s, and the remaining 9 MiB give "0:06
// left".
std::string TerminalFileOperationUi::BarText(const platform::ProgressTotals& totals,
                                             const platform::ProgressState& state,
                                             std::chrono::steady_clock::duration elapsed, std::size_t width) {
  const bool by_bytes = totals.bytes > 0;
  const std::uint64_t total = by_bytes ? totals.bytes : totals.items;
  // Files can grow after they were counted. Capping `done` at the total keeps the bar within its
  // 20 places and the unsigned `total - done` below from wrapping round.
  const std::uint64_t done = std::min(total, by_bytes ? state.bytes_done : state.items_done);
  const int percent = total == 0 ? 0 : static_cast<int>(done * 100 / total);
  constexpr int kBar = 20;
  std::string bar(kBar, ' ');
  std::fill_n(bar.begin(), kBar * percent / 100, '=');
  std::string line =
      (totals.title.empty() ? totals.verb : totals.title) + " [" + bar + "] " + std::to_string(percent) + "%";
  if (by_bytes) {
    line += "  " + Bytes(done) + " of " + Bytes(totals.bytes);
    // A rate is worth showing once there is something to measure it by.
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // `done` above zero also keeps the rate above zero, which the time left is divided by.
    if (seconds >= 0.5 && done > 0) {
      const double rate = static_cast<double>(done) / seconds;
      line += ", " + Bytes(static_cast<std::uint64_t>(rate)) + "/s, " +
              Duration(static_cast<double>(total - done) / rate) + " left";
    }
  }
  line += "  " + std::to_string(state.items_done) + "/" + std::to_string(totals.items);
  if (totals.show_names && !state.current.empty()) line += "  " + Quoted(state.current);
  if (line.size() > width) line.resize(width);
  return line;
}

void TerminalFileOperationUi::DrawBar() {
  if (!progress_bar_) return;
  // One column less than the terminal has, so the cursor never wraps to a second row that the
  // carriage return could not reach.
  const std::string line = BarText(totals_, state_, std::chrono::steady_clock::now() - started_,
                                   static_cast<std::size_t>(TerminalWidth(out_) - 1));
  // Goes back to the start of the row and erases it, so a shorter bar leaves no tail of the longer
  // one.
  std::fprintf(out_, "\r\033[K%s", line.c_str());
  std::fflush(out_);
  bar_shown_ = true;
}

void TerminalFileOperationUi::ClearBar() {
  // Without a bar on screen no control codes are written, which keeps redirected output free of
  // them.
  if (!bar_shown_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  bar_shown_ = false;
}

bool TerminalFileOperationUi::Ask(QuestionRecord::Question kind, const std::string& question,
                                  std::string& answer) {
  ClearBar();
  std::fprintf(out_, "quillon %s: %s ", command_.c_str(), question.c_str());
  std::fflush(out_);
  answer.clear();
  // Starts as EOF so that it has a meaning even when the wait ends before any character is read.
  int c = EOF;
  while (WaitForInput(in_) && (c = std::fgetc(in_)) != EOF && c != '\n') answer += static_cast<char>(c);
  if (CancelRequested() || (c == EOF && ReadWasInterrupted(in_))) {
    // Ctrl-C while waiting for the answer: the operation stops at once.
    std::clearerr(in_);
    std::fputs("\n", out_);
    return false;
  }
  // Only an end without any text counts as no answer; a last line "y" that lacks its newline is
  // still accepted.
  if (c == EOF && answer.empty()) {
    std::fputs("(no answer: taken as no)\n", out_);
    // At the end of a terminal's input someone typed Ctrl-D; anywhere else nobody was asked.
    if (record_ != nullptr && !IsTerminal(in_)) record_->unanswered = kind;
    return false;
  }
  answer = Trim(answer);
  return true;
}

// Enter alone means no, and so does a false from Ask. Anything unknown, such as "maybe", brings
// the question again.
bool TerminalFileOperationUi::YesNo(QuestionRecord::Question kind, const std::string& question) {
  std::string answer;
  while (Ask(kind, question + " [y/N]", answer)) {
    if (answer.empty() || answer == "n" || answer == "N" || answer == "no") return false;
    if (answer == "y" || answer == "Y" || answer == "yes") return true;
  }
  return false;
}

bool TerminalFileOperationUi::ConfirmDelete(const std::string& first, std::uint64_t count, bool to_trash) {
  const std::string what =
      count == 1 ? Quoted(first) : std::to_string(count) + " items (" + Quoted(first) + " and others)";
  return YesNo(QuestionRecord::Question::kDelete,
               to_trash ? "move " + what + " to the trash?" : "delete " + what + " for good?");
}

bool TerminalFileOperationUi::ConfirmMakeFolder(const std::string& path) {
  return YesNo(QuestionRecord::Question::kMakeFolder,
               Quoted(path) + " does not exist: make it as a folder" + make_folder_note_ + "?");
}

// A small letter answers for this collision only and a capital for all that follow; cancel has no
// such difference.
CollisionAnswer TerminalFileOperationUi::AskCollision(const platform::CollisionQuestion& question) {
  const std::string text = Quoted(question.target) + " already exists" +
                           (question.target_is_folder ? " (a folder)" : "") +
                           ": [o]verwrite, [s]kip, [r]ename, the same for all: [O] [S] [R], [c]ancel?";
  std::string answer;
  while (Ask(QuestionRecord::Question::kCollision, text, answer)) {
    // Enter alone or a whole word is asked again, as there is no default here.
    if (answer.size() != 1) continue;
    switch (answer[0]) {
      case 'o':
        return {CollisionAction::kOverwrite, false};
      case 'O':
        return {CollisionAction::kOverwrite, true};
      case 's':
        return {CollisionAction::kSkip, false};
      case 'S':
        return {CollisionAction::kSkip, true};
      case 'r':
        return {CollisionAction::kRename, false};
      case 'R':
        return {CollisionAction::kRename, true};
      case 'c':
      case 'C':
        return {CollisionAction::kCancel, false};
      default:
        break;
    }
  }
  // Ask gave up. Ctrl-C cancels the operation; at the end of the input every further collision is
  // skipped too, so nothing is overwritten and no question is repeated in vain.
  if (CancelRequested()) return {CollisionAction::kCancel, false};
  return {CollisionAction::kSkip, true};
}

platform::FailureAction TerminalFileOperationUi::AskAboutFailure(const std::string&,
                                                                 const std::string& reason) {
  const std::string text = ToolStyle(reason) + ": [s]kip, [r]etry, [c]ancel?";
  std::string answer;
  while (Ask(QuestionRecord::Question::kFailure, text, answer)) {
    if (answer == "s" || answer == "S") return platform::FailureAction::kSkip;
    if (answer == "r" || answer == "R") return platform::FailureAction::kRetry;
    if (answer == "c" || answer == "C") return platform::FailureAction::kCancel;
  }
  // Nobody to answer: stop at the failure, as without a choice.
  return platform::FailureAction::kCancel;
}

// Splits at the last ": ", so a colon inside a file name stays with the name: in "cannot open a:
// b: Permission denied" only the final part is restyled. When that part is the system's text for
// EINVAL, it is dropped together with its colon.
std::string TerminalFileOperationUi::ToolStyle(const std::string& reason) {
  // The engine's reasons hold the names as they are; here they reach a terminal.
  const std::size_t colon = reason.rfind(": ");
  if (colon == std::string::npos) return Printable(reason);
  const std::string why = reason.substr(colon + 2);
  if (why == std::strerror(EINVAL)) return Printable(reason.substr(0, colon));
  return Printable(reason.substr(0, colon + 2) + Lowered(why));
}

void TerminalFileOperationUi::ShowError(const std::string&, const std::string& reason) {
  ClearBar();
  std::fprintf(out_, "quillon %s: %s\n", command_.c_str(), ToolStyle(reason).c_str());
  std::fflush(out_);
}

}  // namespace quillon::cli
