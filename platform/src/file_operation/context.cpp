#include "context.h"

#include <fcntl.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "descriptor.h"

namespace quillon::platform::fileop {

Context::Context(FileSystemCalls& calls, FileOperationUi& the_ui, FILEOP_FLAGS the_flags, std::size_t block)
    : os(calls), ui(the_ui), flags(the_flags), block_bytes(block) {
  progress_shown_ = !Has(FOF_SILENT) && ui.ShowsProgress();
  // The umask is read where the kernel reports it: umask(2) can only read it by changing it,
  // which other threads would see.
  const Descriptor status(os, os.OpenAt(AT_FDCWD, "/proc/self/status", O_RDONLY | O_CLOEXEC, 0));
  if (!status.valid()) return;
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = os.Read(status.get(), buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  if (n < 0) return;  // a part of the text proves nothing
  const std::size_t at = text.find("\nUmask:");
  unsigned value = 0;
  if (at != std::string::npos && std::sscanf(text.c_str() + at, "\nUmask: %o", &value) == 1) {
    umask_ = static_cast<mode_t>(value);
    umask_known_ = true;
  }
}

std::string ReasonText(int code) {
  if (code == kFileOperationCancelled) return "cancelled by the user";
  char buffer[256];
  // GNU strerror_r returns the text, which may or may not be in `buffer`.
  return ::strerror_r(code, buffer, sizeof buffer);
}

bool Context::Fail(const std::string& path, int code, const std::string& what, bool with_reason) {
  if (code == 0) code = EIO;
  if (failure_.code == 0) {
    failure_.code = code;
    failure_.path = path;
    // `what` alone when the code would only restate it (a trash that cannot take an item).
    failure_.reason = with_reason ? what + ": " + ReasonText(code) : what;
    failure_shown_ = false;
  }
  return false;
}

FailureAction Context::SettleFailure() {
  if (failure_.code == 0 || failure_.code == kFileOperationCancelled || Has(FOF_NOERRORUI))
    return FailureAction::kCancel;
  const FailureAction action = ui.AskAboutFailure(failure_.path, failure_.reason);
  failure_shown_ = true;
  if (action == FailureAction::kCancel) return action;
  if (action == FailureAction::kSkip) Declined();
  failure_ = {};
  return action;
}

void Context::ShowUnsettledFailure() {
  if (failure_.code == 0 || failure_.code == kFileOperationCancelled || failure_shown_ || Has(FOF_NOERRORUI))
    return;
  failure_shown_ = true;
  ui.ShowError(failure_.path, failure_.reason);
}

bool Context::Cancel() {
  aborted_ = true;
  if (failure_.code == 0) {
    failure_.code = kFileOperationCancelled;
    failure_.reason = ReasonText(kFileOperationCancelled);
  }
  return false;
}

bool Context::GoOn() {
  if (failure_.code != 0) return false;
  if (ui.CancelRequested()) return Cancel();
  return true;
}

void Context::BeginProgress(const ProgressTotals& totals) {
  if (!progress_shown_) return;
  progress_begun_ = true;
  ui.BeginProgress(totals);
  if (!totals.show_names) state_.current.clear();
}

void Context::StartItem(const std::string& path) {
  if (!progress_begun_) return;
  if (!Has(FOF_SIMPLEPROGRESS)) state_.current = path;
  ui.UpdateProgress(state_);
}

void Context::AddBytes(std::uint64_t bytes) {
  if (!progress_begun_) return;
  state_.bytes_done += bytes;
  ui.UpdateProgress(state_);
}

void Context::FinishItems(std::uint64_t items, std::uint64_t bytes) {
  if (!progress_begun_) return;
  state_.items_done += items;
  state_.bytes_done += bytes;
  ui.UpdateProgress(state_);
}

void Context::EndProgress() {
  if (!progress_begun_) return;
  progress_begun_ = false;
  ui.EndProgress();
}

}  // namespace quillon::platform::fileop
