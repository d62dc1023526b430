// Fixtures for the file-operation engine's tests: a UI that answers from a script and
// records what it was asked, system calls that fail on demand, and a tmpfs mount (root
// only). The temporary tree and the scoped environment are the shared ones of support/.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quillon/platform/file_operation_ui.h"
#include "quillon/platform/file_system_calls.h"
#include "quillon/platform/posix_file_operation_engine.h"
#include "quillon/platform/shell_file_operation.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"

namespace quillon::fileop_test {

// A UI that answers from fixed replies and records every question.
class ScriptedUi : public platform::FileOperationUi {
 public:
  bool shows_progress = false;
  bool confirm_delete = true;
  bool confirm_mkdir = true;
  std::vector<platform::CollisionAnswer> collision_answers;  // taken in turn; then skip
  // Answers to failed items, taken in turn; then the error is shown and the operation stops.
  std::vector<platform::FailureAction> failure_answers;
  // Cancel once this many progress updates came in (0: never).
  int cancel_after_updates = 0;

  int updates = 0;
  std::vector<std::string> asked;   // "delete:<first>:<count>:<trash>", "mkdir:<path>", "collision:<target>"
  std::vector<std::string> failed;  // the paths asked about after they failed
  std::vector<std::string> errors;
  std::vector<platform::ProgressTotals> begun;
  std::vector<platform::ProgressState> states;
  int ended = 0;

  bool ShowsProgress() const override { return shows_progress; }
  void BeginProgress(const platform::ProgressTotals& totals) override { begun.push_back(totals); }
  void UpdateProgress(const platform::ProgressState& state) override {
    ++updates;
    states.push_back(state);
  }
  void EndProgress() override { ++ended; }
  bool CancelRequested() override;
  bool ConfirmDelete(const std::string& first, std::uint64_t count, bool to_trash) override;
  bool ConfirmMakeFolder(const std::string& path) override;
  platform::CollisionAnswer AskCollision(const platform::CollisionQuestion& question) override;
  void ShowError(const std::string& path, const std::string& reason) override;
  platform::FailureAction AskAboutFailure(const std::string& path, const std::string& reason) override;

 private:
  std::size_t next_answer_ = 0;
  std::size_t next_failure_answer_ = 0;
  int cancel_checks_ = 0;
};

// The system's calls, with failures on demand.
class FaultyCalls : public platform::FileSystemCalls {
 public:
  // Data writes (write, copy_file_range, clone) fail with `errno_value` once this many
  // bytes were written through them; negative: never.
  std::int64_t fail_writes_after_bytes = -1;
  int write_errno = ENOSPC;
  // Reads fail with this errno after this many bytes; negative: never.
  std::int64_t fail_reads_after_bytes = -1;
  int read_errno = EIO;
  // Renames of anything but the engine's own temporaries answer EXDEV: every move then
  // takes the path across file systems.
  bool renames_cross_devices = false;
  // Whether the fast paths report "not supported", so that reads and writes do the work.
  bool no_clone = false;
  bool no_copy_range = false;
  // Whether O_TMPFILE reports "not supported", so that new files go under temporary names.
  bool no_anonymous_files = false;
  // As on a system without /proc for a program that may not link by descriptor: anonymous
  // files can be made but never named.
  bool no_naming_anonymous_files = false;
  // Called after every successful data write, with the bytes written so far.
  std::function<void(std::int64_t)> after_write;
  // Called before every open, with its arguments: a test swaps a folder for a link there,
  // at the moment the engine is about to open something.
  std::function<void(int dir_fd, const char* path, int flags)> before_open;

  // syncfs fails with this errno when not 0; `before_sync` runs first.
  int sync_errno = 0;
  std::function<void()> before_sync;

  std::int64_t written = 0;
  std::int64_t read_bytes = 0;
  int fsyncs = 0;
  // "sync" for every syncfs, "unlink NAME" for every removal of a file or folder.
  std::vector<std::string> events;

  int OpenAt(int dir_fd, const char* path, int flags, mode_t mode) override;
  int LinkAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path, int flags) override;
  int Fsync(int fd) override;
  int Syncfs(int fd) override;
  int UnlinkAt(int dir_fd, const char* path, int flags) override;
  int FstatAt(int dir_fd, const char* path, struct stat* result, int flags) override;
  ssize_t Read(int fd, void* buffer, size_t count) override;
  ssize_t Write(int fd, const void* buffer, size_t count) override;
  ssize_t CopyFileRange(int in_fd, int out_fd, size_t count) override;
  int CloneFile(int out_fd, int in_fd) override;
  int RenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
               unsigned flags) override;

 private:
  bool WriteFails(size_t count);
};

// The path of the folder open as `fd` (from /proc), for a hook that must know where a call
// is made.
std::string FolderPathOf(int fd);

// A tmpfs mounted on a fresh folder, when the test runs as root and may mount; ok() says
// whether it is there. The mount is made in the test process's own mount namespace, so that
// the trash it holds is not seen by a trash client run beside the test.
class TmpfsMount {
 public:
  TmpfsMount();
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  bool ok() const { return mounted_; }
  const std::string& root() const { return dir_; }
  std::string why_not() const { return why_not_; }

 private:
  std::string dir_;
  bool mounted_ = false;
  std::string why_not_;
};

// One request, run on an engine that talks to `ui` and makes `calls`.
struct RunResult {
  int code = 0;
  bool aborted = false;
  platform::FileOperationFailure failure;
};

RunResult RunOperation(std::uint32_t function, const std::vector<std::string>& sources,
                       const std::vector<std::string>& targets, platform::FILEOP_FLAGS flags,
                       platform::FileOperationUi& ui,
                       platform::FileSystemCalls& calls = platform::SystemFileSystemCalls(),
                       std::size_t block_bytes = 64 * 1024, const char* title = "", unsigned threads = 0);

// A double-NUL list of `paths`.
std::string DoubleNulList(const std::vector<std::string>& paths);

// `size` bytes of a repeatable pattern (no two blocks alike).
std::string PatternBytes(std::size_t size, unsigned seed = 1);

}  // namespace quillon::fileop_test
