// The file-operation engine over POSIX: copy, move, delete and rename as the shell's
// service does them, with every option flag.
//
// What it promises:
// - No half-written file ever carries a real name: a new file is written as an anonymous
//   file in the target folder (O_TMPFILE) and linked in when complete; a file that replaces
//   another, or any file where anonymous files are not offered, is written under a
//   temporary name beside it (".NAME.~qop-...") and renamed into place. A folder that a
//   copy makes is filled under such a temporary name and renamed into place once its
//   contents are in, so the files inside are written under their own names. A failure or a
//   cancel removes what was being written, a new folder with all that it holds included,
//   and leaves every existing file as it was; items copied completely stay. The one
//   exception is a move across file systems: its folders are made under their real names,
//   and after a failure they hold what was moved so far (whose sources are gone), while
//   the rest stays at the source.
// - What a killed operation leaves under such hidden names is removed by the next
//   operation in that folder, once the process that wrote it has provably ended.
// - Every folder below a path the request names is opened from its parent's descriptor
//   without following links and checked to be the folder that was listed; a tree is
//   walked without recursion, to any depth, with a bounded number of open descriptors.
// - A move within one file system is a rename; across file systems each file is copied and
//   checked (its size, and the source unchanged meanwhile), the copies are flushed to disk
//   (one syncfs per batch of files, not one flush per file), and only then are the sources
//   removed, each only if it is still as it was copied.
// - Contents, permission bits and access and modification times are kept; set-user-ID and
//   set-group-ID bits only when the copy has the source's owner and group.
// - The files of a large tree are copied on several threads, the folders made in order by
//   the request's own thread, which alone asks questions and reports progress; the result
//   is the same as one thread's, and so are the questions and their order.
// - Symbolic links are copied as links and never followed inside a tree. Holes of sparse
//   files stay holes.
// - A delete with FOF_ALLOWUNDO goes into the freedesktop trash ($XDG_DATA_HOME/Trash for the
//   home file system, $topdir/.Trash/$uid or $topdir/.Trash-$uid on another one); when no
//   trash can take an item it fails and the item stays. An item already in a trash is
//   deleted for good, with its entry.
// - An item that fails (a source missing among several, a file that cannot be read) is put to
//   the UI, which may skip it (it counts as declined), retry it or stop; under FOF_NOERRORUI,
//   or with a UI that cannot ask, it stops at the first failure. The failure it stops at is
//   reported through LastFailure() and, unless FOF_NOERRORUI, through the UI.
// - fAnyOperationsAborted is set whenever something asked was left undone: an item the user
//   declined (counted in LastFailure().skipped), or what a failure or a cancel stopped (all
//   counted in LastFailure().not_done).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "quillon/platform/file_operation_failure.h"
#include "quillon/platform/file_operation_ui.h"
#include "quillon/platform/file_system_calls.h"
#include "quillon/platform/shell_file_operation.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

struct QUILLON_PLATFORM_EXPORT FileOperationEngineOptions {
  // How much data is copied between two progress reports (and cancel checks).
  std::size_t copy_block_bytes = std::size_t{8} << 20;
  // The threads that copy the files of a tree, the request's own included: 1 copies them one
  // after the other; 0 lets the engine choose from the work and the processors this process
  // may use (one for a small tree).
  unsigned threads = 0;
};

class QUILLON_PLATFORM_EXPORT PosixFileOperationEngine final : public ReportingFileOperationEngine {
 public:
  // `ui` makes the UI of each request (empty: the installed factory); `calls` is the
  // system's calls unless a test passes its own.
  explicit PosixFileOperationEngine(FileOperationUiFactory ui = {},
                                    FileSystemCalls& calls = SystemFileSystemCalls(),
                                    FileOperationEngineOptions options = {});

  int Run(SHFILEOPSTRUCTA& request) override;

  // What the last Run reported.
  const FileOperationFailure& LastFailure() const override { return last_failure_; }

 private:
  FileOperationUiFactory ui_;
  FileSystemCalls& calls_;
  FileOperationEngineOptions options_;
  FileOperationFailure last_failure_;
};

}  // namespace quillon::platform
