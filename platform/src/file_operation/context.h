// The state of one running request, shared by every step of the engine: the system's
// calls, the UI, the flags, the progress counters, the remembered "for all" answer, and
// the first failure.
//
// Every step returns bool: true to go on (the item was done or skipped), false to stop
// the whole operation (a failure or a cancel, recorded here).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quillon/platform/file_operation_ui.h"
#include "quillon/platform/file_system_calls.h"
#include "quillon/platform/posix_file_operation_engine.h"
#include "quillon/platform/shell_file_operation.h"

namespace quillon::platform::fileop {

class Context {
 public:
  Context(FileSystemCalls& calls, FileOperationUi& ui, FILEOP_FLAGS flags, std::size_t block_bytes);

  FileSystemCalls& os;
  FileOperationUi& ui;
  const FILEOP_FLAGS flags;
  const std::size_t block_bytes;

  bool Has(FILEOP_FLAGS flag) const { return (flags & flag) != 0; }

  // Records a failure of `path` (only the first one counts) as "`what`: <system reason>",
  // shows it unless FOF_NOERRORUI, and returns false.
  bool Fail(const std::string& path, int code, const std::string& what);
  // Records the user's cancel and returns false.
  bool Cancel();
  // Asks the UI whether the user wants to stop; false (after Cancel) when so.
  bool GoOn();
  // The user declined a part (a skipped collision, a "no").
  void Declined() { aborted_ = true; }

  // Progress: only reported when the UI shows it and FOF_SILENT is off.
  bool progress_shown() const { return progress_shown_; }
  void BeginProgress(const ProgressTotals& totals);
  void StartItem(const std::string& path);
  void AddBytes(std::uint64_t bytes);
  void FinishItems(std::uint64_t items, std::uint64_t bytes);
  void EndProgress();

  // The collision answer given "for all", if any.
  std::optional<CollisionAction> collision_for_all;

  // Whether FICLONE failed from `source_dev` to `target_dev` (so it is not tried again).
  bool CloneKnownToFail(dev_t source_dev, dev_t target_dev) const;
  void NoteCloneFailed(dev_t source_dev, dev_t target_dev);
  // The same for copy_file_range, which some kernels refuse between file systems.
  bool CopyRangeKnownToFail(dev_t source_dev, dev_t target_dev) const;
  void NoteCopyRangeFailed(dev_t source_dev, dev_t target_dev);
  bool copy_range_failed = false;  // not offered at all

  // A number for a fresh temporary name, and the process id that goes with it.
  std::uint64_t NextTemporaryNumber() { return ++temporary_counter_; }
  long pid() const { return pid_; }

  // Whether a file created with `mode` gets exactly those permission bits (the umask takes
  // none of them away), so that no fchmod is needed afterwards.
  bool CreateKeepsMode(mode_t mode) const { return umask_known_ && (mode & umask_) == 0; }

  // The device of `folder` (remembered for the last folder asked); 0 when unknown.
  dev_t FolderDevice(const std::string& folder);

  // While a new folder is filled under a hidden temporary name (staged_folder), beside
  // its final path (staged_final); both empty otherwise. Nothing under such a folder has a
  // real name until the folder is renamed into place, so files in it are written directly.
  std::string staged_folder;
  std::string staged_final;
  bool staging() const { return !staged_folder.empty(); }
  // `path` as the user will know it: under the final name of a folder being filled.
  std::string Shown(const std::string& path) const;

  // Set once anonymous files (O_TMPFILE, then linkat) turn out not to work here.
  bool anonymous_files_failed = false;
  // Set once linkat with AT_EMPTY_PATH is refused here.
  bool empty_path_link_failed = false;

  // Sources of a move across file systems whose copies are complete but may not be on the
  // disk yet (moved_sources.h).
  struct MovedSource {
    std::string path;
    struct stat as_copied {};
    bool folder = false;
  };
  std::vector<MovedSource> moved_sources;
  std::string moved_copies_folder;  // a folder on the file system that holds their copies
  dev_t moved_copies_device = 0;
  std::uint64_t moved_bytes = 0;

  bool aborted() const { return aborted_; }
  const FileOperationFailure& failure() const { return failure_; }

 private:
  bool progress_shown_ = false;
  bool progress_begun_ = false;
  ProgressState state_;
  bool aborted_ = false;
  FileOperationFailure failure_;
  std::optional<std::pair<dev_t, dev_t>> clone_failed_;
  std::optional<std::pair<dev_t, dev_t>> copy_range_failed_;
  std::uint64_t temporary_counter_ = 0;
  long pid_ = 0;
  bool umask_known_ = false;
  mode_t umask_ = 0;
  std::string device_folder_;
  dev_t device_ = 0;
};

// "No such file or directory" for ENOENT; "cancelled by the user" for the cancel code.
std::string ReasonText(int code);

// lstat(2) through the seam; true when it worked.
bool LStat(FileSystemCalls& os, const std::string& path, struct stat& result);

}  // namespace quillon::platform::fileop
