/*
 * Runs the exchange between a request's coordinating thread and its workers, and records its first
 * failure and its progress. A worker queues a call under hand_over_lock_ and sleeps on call_done_;
 * the coordinating thread runs the queue in ServeWorkers and sets the caller's flag. Counts from
 * workers gather in atomics until the coordinating thread moves them into state_. stopped_ is set
 * and cleared along with the failure, so that threads can poll it without taking failure_lock_.
 */
#include "context.h"

#include <fcntl.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "descriptor.h"

namespace quillon::platform::fileop {

namespace {

// The request whose worker this thread is, if any.
thread_local const Context* t_worker_of = nullptr;

// How often the coordinating thread looks for a cancel and shows progress while it waits.
constexpr auto kWaitStep = std::chrono::milliseconds(20);

}  // namespace

Context::Context(FileSystemCalls& calls, FileOperationUi& the_ui, FILEOP_FLAGS the_flags, std::size_t block,
                 unsigned thread_count)
    : os(calls), ui(the_ui), flags(the_flags), block_bytes(block), threads(thread_count) {
  progress_shown_ = !Has(FOF_SILENT) && ui.ShowsProgress();
  // The umask is read where the kernel reports it: umask(2) can only read it by changing it,
  // which other threads would see.
  const Descriptor status(os, os.OpenAt(AT_FDCWD, "/proc/self/status", O_RDONLY | O_CLOEXEC, 0));
  // Without a reading umask_known_ stays false, and CreateKeepsMode then answers false for every
  // mode.
  if (!status.valid()) return;
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = os.Read(status.get(), buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  if (n < 0) return;  // a part of the text proves nothing
  // The newline in front ties the match to the start of a line. The value is octal: "0022" keeps
  // mode 0644 whole, but takes the group write bit from 0664.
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
  // Code 0 means that no failure is recorded, so a failure without a code must get another one.
  if (code == 0) code = EIO;
  const std::lock_guard<std::mutex> hold(failure_lock_);
  if (failure_.code == 0) {
    failure_.code = code;
    failure_.path = path;
    // `what` alone when the code would only restate it (a trash that cannot take an item).
    failure_.reason = with_reason ? what + ": " + ReasonText(code) : what;
    failure_shown_ = false;
    stopped_.store(true, std::memory_order_release);
  }
  return false;
}

FailureAction Context::SettleFailure() {
  // Nothing is asked in these cases; the record and the stop both remain.
  if (failure_.code == 0 || failure_.code == kFileOperationCancelled || Has(FOF_NOERRORUI))
    return FailureAction::kCancel;
  const FailureAction action = ui.AskAboutFailure(failure_.path, failure_.reason);
  failure_shown_ = true;
  if (action == FailureAction::kCancel) return action;
  if (action == FailureAction::kSkip) Declined();
  // Both have to be reset: Fail records only while the code is 0, and GoOn refuses to continue
  // while stopped_ is set.
  failure_ = {};
  stopped_.store(false, std::memory_order_release);
  return action;
}

void Context::ShowUnsettledFailure() {
  if (failure_.code == 0 || failure_.code == kFileOperationCancelled || failure_shown_ || Has(FOF_NOERRORUI))
    return;
  failure_shown_ = true;
  ui.ShowError(failure_.path, failure_.reason);
}

bool Context::Cancel() {
  if (OnWorker()) return false;
  aborted_ = true;
  const std::lock_guard<std::mutex> hold(failure_lock_);
  // A failure recorded earlier stays the reason for the stop; the cancel then only marks the
  // operation as aborted.
  if (failure_.code == 0) {
    failure_.code = kFileOperationCancelled;
    failure_.reason = ReasonText(kFileOperationCancelled);
    stopped_.store(true, std::memory_order_release);
  }
  return false;
}

bool Context::GoOn() {
  if (stopped_.load(std::memory_order_acquire)) return false;
  if (OnWorker()) return true;
  // The flag spares taking the lock when nothing is queued. A call served here can itself stop the
  // operation, for instance a collision answered with a cancel, hence the second look at stopped_
  // below.
  if (calls_waiting_.load(std::memory_order_acquire)) ServeWorkers();
  if (ui.CancelRequested()) return Cancel();
  return !stopped_.load(std::memory_order_acquire);
}

bool Context::OnWorker() const {
  // Comparing with this request means that a worker of another one counts as a coordinating thread
  // here.
  return t_worker_of == this;
}

// The previous mark is kept and put back at the end, so that scopes can nest.
Context::WorkerScope::WorkerScope(const Context& ctx) : outer_(t_worker_of) {
  t_worker_of = &ctx;
}

Context::WorkerScope::~WorkerScope() {
  t_worker_of = outer_;
}

void Context::OnCoordinator(const std::function<void()>& call) {
  if (!OnWorker()) {
    call();
    return;
  }
  bool done = false;
  std::unique_lock<std::mutex> hold(hand_over_lock_);
  // Both pointers lead to this thread's stack or its caller's, so it must not return before `done`
  // is set.
  calls_.emplace_back(&call, &done);
  calls_waiting_.store(true, std::memory_order_release);
  handed_over_.notify_all();
  call_done_.wait(hold, [&] { return done; });
}

void Context::ServeWorkers(bool talk) {
  std::vector<std::pair<const std::function<void()>*, bool*>> calls;
  {
    const std::lock_guard<std::mutex> hold(hand_over_lock_);
    // The queue is taken out in one swap, so that calls run without the lock. A question to the
    // user may take long, and other workers must be able to queue theirs meanwhile.
    calls.swap(calls_);
    calls_waiting_.store(false, std::memory_order_relaxed);
  }
  for (const auto& [call, done] : calls) {
    try {
      (*call)();
    } catch (const std::exception& e) {
      // A UI that throws ends the operation; the worker that asked must still be let go.
      Fail({}, EIO, e.what(), false);
    }
    // The flag changes under the lock that the worker waits with, so the wake-up cannot be lost.
    // Once the lock is released the worker may return, and neither pointer may be used again.
    const std::lock_guard<std::mutex> hold(hand_over_lock_);
    *done = true;
  }
  if (!calls.empty()) call_done_.notify_all();
  if (!talk || !progress_begun_) return;
  // Reading and zeroing in one step loses no addition made meanwhile: after workers add 3 and 2,
  // this takes 5 and later additions count from 0.
  const std::uint64_t items = worker_items_.exchange(0, std::memory_order_relaxed);
  const std::uint64_t bytes = worker_bytes_.exchange(0, std::memory_order_relaxed);
  if (items == 0 && bytes == 0) return;
  state_.items_done += items;
  state_.bytes_done += bytes;
  ui.UpdateProgress(state_);
}

void Context::WaitForWorkers(const std::function<bool()>& done, bool talk) {
  for (;;) {
    ServeWorkers(talk);
    if (talk && !stopped_.load(std::memory_order_acquire) && ui.CancelRequested()) Cancel();
    std::unique_lock<std::mutex> hold(hand_over_lock_);
    if (done()) break;
    // A call queued after ServeWorkers ran has already sent its notification, so waiting without
    // this check could leave it for a whole step. The time limit also brings the loop back to look
    // for a cancel and show progress.
    if (calls_.empty()) handed_over_.wait_for(hold, kWaitStep);
  }
  // Picks up calls and counts that arrived between the last round and `done()` turning true.
  ServeWorkers(talk);
}

void Context::NotifyCoordinator(const std::function<void()>& change) {
  const std::lock_guard<std::mutex> hold(hand_over_lock_);
  // Changing the state under the lock keeps it from falling between the waiter's look at `done()`
  // and its sleep.
  change();
  handed_over_.notify_all();
}

void Context::BeginProgress(const ProgressTotals& totals) {
  if (!progress_shown_) return;
  progress_begun_ = true;
  ui.BeginProgress(totals);
  if (!totals.show_names) state_.current.clear();
}

void Context::StartItem(const std::string& path) {
  if (!progress_begun_ || OnWorker()) return;
  // The workers' counts are taken in first, so that the update below shows them too.
  state_.items_done += worker_items_.exchange(0, std::memory_order_relaxed);
  state_.bytes_done += worker_bytes_.exchange(0, std::memory_order_relaxed);
  if (!Has(FOF_SIMPLEPROGRESS)) state_.current = path;
  ui.UpdateProgress(state_);
}

void Context::AddBytes(std::uint64_t bytes) {
  if (!progress_begun_) return;
  if (OnWorker()) {
    // Workers only add up here, since the UI and state_ belong to the coordinating thread.
    worker_bytes_.fetch_add(bytes, std::memory_order_relaxed);
    return;
  }
  state_.bytes_done += bytes;
  ui.UpdateProgress(state_);
}

void Context::FinishItems(std::uint64_t items, std::uint64_t bytes) {
  if (!progress_begun_) return;
  if (OnWorker()) {
    worker_items_.fetch_add(items, std::memory_order_relaxed);
    worker_bytes_.fetch_add(bytes, std::memory_order_relaxed);
    return;
  }
  state_.items_done += items;
  state_.bytes_done += bytes;
  ui.UpdateProgress(state_);
}

void Context::EndProgress() {
  if (!progress_begun_) return;
  // Cleared first, so a second call does nothing and later counts are no longer reported.
  progress_begun_ = false;
  ui.EndProgress();
}

}  // namespace quillon::platform::fileop
