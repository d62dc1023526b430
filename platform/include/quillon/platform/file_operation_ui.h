// The questions and the progress of a file operation, behind one small interface with
// three implementations: Qt dialogs (a separate library), a terminal one for the
// command-line tool, and the silent one here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "quillon/platform/shell_file_operation.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

// What to do with an item whose target name is taken.
enum class CollisionAction { kOverwrite, kSkip, kRename, kCancel };

struct QUILLON_PLATFORM_EXPORT CollisionAnswer {
  CollisionAction action = CollisionAction::kSkip;
  bool for_all = false;  // apply the same action to every later collision of this operation
};

struct QUILLON_PLATFORM_EXPORT CollisionQuestion {
  std::string source;
  std::string target;
  bool target_is_folder = false;
};

// What to do after one item failed (it could not be read, it was missing among several).
enum class FailureAction { kSkip, kRetry, kCancel };

// The whole work, known before the first byte moves.
struct QUILLON_PLATFORM_EXPORT ProgressTotals {
  std::string title;        // the request's title; may be empty
  std::string verb;         // "Copying", "Moving", "Deleting", "Renaming"
  std::uint64_t items = 0;  // files, links and folders
  std::uint64_t bytes = 0;
  bool show_names = true;  // false under FOF_SIMPLEPROGRESS
};

struct QUILLON_PLATFORM_EXPORT ProgressState {
  std::uint64_t items_done = 0;
  std::uint64_t bytes_done = 0;
  std::string current;  // the item at work; empty when names are not shown
};

class QUILLON_PLATFORM_EXPORT FileOperationUi {
 public:
  virtual ~FileOperationUi() = default;

  // Whether a progress display exists at all; the engine counts the work beforehand only
  // when it does.
  virtual bool ShowsProgress() const = 0;
  virtual void BeginProgress(const ProgressTotals& totals) = 0;
  virtual void UpdateProgress(const ProgressState& state) = 0;
  virtual void EndProgress() = 0;
  // Asked between files and between blocks of a large file; true stops the operation, which
  // then removes what it was writing and reports kFileOperationCancelled.
  virtual bool CancelRequested() = 0;

  // True to go on. `count` items, `first` the first of them; `to_trash` when they can be
  // restored afterwards.
  virtual bool ConfirmDelete(const std::string& first, std::uint64_t count, bool to_trash) = 0;
  // True to make the missing folder `path`.
  virtual bool ConfirmMakeFolder(const std::string& path) = 0;
  virtual CollisionAnswer AskCollision(const CollisionQuestion& question) = 0;
  // Tells the user that `path` failed and why; the operation stops after it.
  virtual void ShowError(const std::string& path, const std::string& reason) = 0;
  // Tells the user that the item `path` failed and why, and asks whether to skip it (it
  // counts as not done), try it again, or stop. A UI that cannot ask shows the error and
  // stops, as before there was a choice.
  virtual FailureAction AskAboutFailure(const std::string& path, const std::string& reason) {
    ShowError(path, reason);
    return FailureAction::kCancel;
  }
};

// For programs that can neither show a window nor ask on a terminal: no progress, every
// question answered "no" (nothing overwritten or deleted unasked), errors not shown.
class QUILLON_PLATFORM_EXPORT SilentFileOperationUi final : public FileOperationUi {
 public:
  bool ShowsProgress() const override { return false; }
  void BeginProgress(const ProgressTotals&) override {}
  void UpdateProgress(const ProgressState&) override {}
  void EndProgress() override {}
  bool CancelRequested() override { return false; }
  bool ConfirmDelete(const std::string&, std::uint64_t, bool) override { return false; }
  bool ConfirmMakeFolder(const std::string&) override { return false; }
  CollisionAnswer AskCollision(const CollisionQuestion&) override { return {CollisionAction::kSkip, true}; }
  void ShowError(const std::string&, const std::string&) override {}
};

// Makes the UI for one request, given the request's owner window.
using FileOperationUiFactory = std::function<std::unique_ptr<FileOperationUi>(HWND owner)>;

// The factory that the built-in engine uses: one that makes the silent UI unless a program
// installs another (the Qt dialogs, the terminal; replaceable_service.h).
QUILLON_PLATFORM_EXPORT FileOperationUiFactory& CurrentFileOperationUiFactory();
QUILLON_PLATFORM_EXPORT FileOperationUiFactory* InstallFileOperationUiFactory(
    FileOperationUiFactory* service);
using ScopedFileOperationUiFactory = ScopedService<&InstallFileOperationUiFactory>;

// The UI that the current factory makes for `owner`; the silent one when it makes none.
QUILLON_PLATFORM_EXPORT std::unique_ptr<FileOperationUi> MakeFileOperationUi(HWND owner);

}  // namespace quillon::platform
