#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

#include "quillon/platform/terminal_file_operation_ui.h"

namespace quillon::platform {

namespace {

volatile std::sig_atomic_t cancel_requested = 0;

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

int TerminalWidth(std::FILE* out) {
  struct winsize size {};
  if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col;
  return 80;
}

std::string Trim(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}

}  // namespace

TerminalFileOperationUi::TerminalFileOperationUi(std::FILE* in, std::FILE* out, bool progress_bar)
    : in_(in), out_(out), progress_bar_(progress_bar) {}

TerminalFileOperationUi::TerminalFileOperationUi()
    : TerminalFileOperationUi(stdin, stderr, ::isatty(STDERR_FILENO) == 1) {}

void TerminalFileOperationUi::RequestCancel() {
  cancel_requested = 1;
}
void TerminalFileOperationUi::ResetCancel() {
  cancel_requested = 0;
}

bool TerminalFileOperationUi::CancelRequested() {
  return cancel_requested != 0;
}

void TerminalFileOperationUi::BeginProgress(const ProgressTotals& totals) {
  totals_ = totals;
  state_ = {};
  last_draw_ = {};
  DrawBar();
}

void TerminalFileOperationUi::UpdateProgress(const ProgressState& state) {
  state_ = state;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_draw_ < std::chrono::milliseconds(100)) return;
  last_draw_ = now;
  DrawBar();
}

void TerminalFileOperationUi::EndProgress() {
  ClearBar();
}

void TerminalFileOperationUi::DrawBar() {
  if (!progress_bar_) return;
  const std::uint64_t total = totals_.bytes > 0 ? totals_.bytes : totals_.items;
  const std::uint64_t done = totals_.bytes > 0 ? state_.bytes_done : state_.items_done;
  const int percent = total == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(100, done * 100 / total));
  constexpr int kBar = 24;
  std::string bar(kBar, ' ');
  for (int i = 0; i < kBar * percent / 100; ++i) bar[static_cast<std::size_t>(i)] = '=';
  std::string line = (totals_.title.empty() ? totals_.verb : totals_.title) + " [" + bar + "] " +
                     std::to_string(percent) + "% " + std::to_string(state_.items_done) + "/" +
                     std::to_string(totals_.items);
  if (totals_.show_names && !state_.current.empty()) line += "  " + state_.current;
  const auto width = static_cast<std::size_t>(TerminalWidth(out_) - 1);
  if (line.size() > width) line.resize(width);
  std::fprintf(out_, "\r\033[K%s", line.c_str());
  std::fflush(out_);
  bar_shown_ = true;
}

void TerminalFileOperationUi::ClearBar() {
  if (!bar_shown_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  bar_shown_ = false;
}

bool TerminalFileOperationUi::Ask(const std::string& question, std::string& answer) {
  ClearBar();
  std::fprintf(out_, "quillon: %s ", question.c_str());
  std::fflush(out_);
  answer.clear();
  int c;
  while ((c = std::fgetc(in_)) != EOF && c != '\n') answer += static_cast<char>(c);
  if (c == EOF && answer.empty()) {
    std::fputs("(no answer: taken as no)\n", out_);
    return false;
  }
  answer = Trim(answer);
  return true;
}

bool TerminalFileOperationUi::YesNo(const std::string& question) {
  std::string answer;
  while (Ask(question + " [y/N]", answer)) {
    if (answer.empty() || answer == "n" || answer == "N" || answer == "no") return false;
    if (answer == "y" || answer == "Y" || answer == "yes") return true;
  }
  return false;
}

bool TerminalFileOperationUi::ConfirmDelete(const std::string& first, std::uint64_t count, bool to_trash) {
  const std::string what =
      count == 1 ? Quoted(first) : std::to_string(count) + " items (" + Quoted(first) + " and others)";
  return YesNo(to_trash ? "move " + what + " to the trash?" : "delete " + what + " for good?");
}

bool TerminalFileOperationUi::ConfirmMakeFolder(const std::string& path) {
  return YesNo("the folder " + Quoted(path) + " does not exist; make it?");
}

CollisionAnswer TerminalFileOperationUi::AskCollision(const CollisionQuestion& question) {
  const std::string text = Quoted(question.target) + " already exists" +
                           (question.target_is_folder ? " (a folder)" : "") +
                           ": [o]verwrite, [s]kip, [r]ename, the same for all: [O] [S] [R], [c]ancel?";
  std::string answer;
  while (Ask(text, answer)) {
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
  return {CollisionAction::kSkip, true};
}

void TerminalFileOperationUi::ShowError(const std::string&, const std::string& reason) {
  ClearBar();
  std::fprintf(out_, "quillon: %s\n", reason.c_str());
  std::fflush(out_);
}

}  // namespace quillon::platform
