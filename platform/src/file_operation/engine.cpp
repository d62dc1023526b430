// The POSIX file-operation engine: one request (copy, move, delete or rename a list of
// paths) carried out here, step by step. A map of this folder, in the order a request
// meets its files:
//
//   engine.cpp          Run: the request's lists parsed, its items planned, each item
//                       carried out, the first failure reported. Start reading here.
//   request_lists.*     The double-NUL path lists of a request.
//   plan.*              Lists into items: wildcards expanded, each source paired with its
//                       exact target, missing target folders made, "into itself" refused.
//   context.*           The state of one request: the system's calls, the UI, the flags,
//                       progress, the first failure, what the kernel refused, the folder
//                       being staged, the batch of moved sources.
//   collision.*         Where an item goes when its target name is taken (asked, replaced,
//                       renamed "name (2)", merged), and the retry when a name is taken
//                       after it was settled.
//   open_folder.*       Folders held open by descriptor, each opened from its parent
//                       without following links and checked by identity; the chain of
//                       folders of a walk, with a bounded number of them open.
//   tree_walk.*         Walking a whole tree without recursion (and counting it).
//   tree_workers.*      The files of a large tree copied or removed on a pool of threads
//                       while the walk goes on; the UI stays on the request's thread.
//   copy_item.*         Copying one item: a file, a link, a FIFO, a folder with its tree.
//   copy_data.*         Moving the bytes of one file: reflink, copy_file_range, read/write.
//   temporaries.*       Hidden temporary names and anonymous files, so that nothing half
//                       written ever carries a real name.
//   move_item.*         Moving one item: a rename, else a copy that removes its source.
//   moved_sources.*     Sources of a move across file systems, removed in batches once
//                       their copies are on the disk.
//   remove_tree.*       Deleting for good: a file, or a folder with its whole tree; what
//                       killed operations left in a folder.
//   trash.*, trash_info.*  Deleting into the freedesktop trash, and its ".trashinfo" text.
//   trash_can.cpp       The home trash's items listed, restored and emptied.
//   folder_entries.*    Reading a folder's names through the system-call seam.
//
// Nothing below a path that a request names is ever opened by path: every call is made
// relative to the descriptor of a folder opened from its parent (open_folder.h).
//   paths.*             Path text helpers (no file system access).
//   ../shell_file_operation.cpp  SHFileOperationA and the replaceable engine and UI factory.
//   file_system_calls.cpp  The system-call seam's default, the system's own calls.
//
// Shared with the registry's small files (platform/src/): temporary_names.* (the hidden
// names and whether their writer has ended) and anonymous_files.* (O_TMPFILE and linkat).

#include <cerrno>
#include <new>
#include <vector>

#include "context.h"
#include "copy_item.h"
#include "move_item.h"
#include "moved_sources.h"
#include "paths.h"
#include "plan.h"
#include "quillon/platform/posix_file_operation_engine.h"
#include "remove_tree.h"
#include "request_lists.h"
#include "temporaries.h"
#include "trash.h"
#include "tree_walk.h"

namespace quillon::platform {

namespace {

using fileop::Context;
using fileop::Item;

void BeginProgress(Context& ctx, const char* verb, const char* title, const std::vector<Item>& items,
                   bool whole_trees) {
  if (!ctx.progress_shown()) return;
  ProgressTotals totals;
  totals.title = title != nullptr ? title : "";
  totals.verb = verb;
  totals.show_names = !ctx.Has(FOF_SIMPLEPROGRESS);
  for (const Item& item : items) {
    if (whole_trees) {
      fileop::CountTree(ctx, fileop::SpotOfPath(ctx, item.source), item.source_stat, totals.items,
                        totals.bytes);
    } else {
      ++totals.items;
    }
  }
  ctx.BeginProgress(totals);
}

// Does each item in turn with `work(item)`, false when it failed, which may then be skipped
// or tried again as the user says; a cancel between items, or a stop, leaves the item it
// came at and all after it undone.
template <class Work>
bool SettleEach(Context& ctx, const std::vector<Item>& items, const Work& work) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!ctx.GoOn() || !ctx.Settled([&] { return work(items[i]); })) {
      ctx.LeftUndone(items.size() - i);
      return false;
    }
  }
  return true;
}

bool RunCopyOrMove(Context& ctx, bool move, const SHFILEOPSTRUCTA& request) {
  std::vector<Item> items;
  if (!fileop::PlanTransfer(ctx, move, fileop::ParseList(request.pFrom), fileop::ParseList(request.pTo),
                            items))
    return false;
  BeginProgress(ctx, move ? "Moving" : "Copying", request.lpszProgressTitle, items, true);
  const auto transfer = [&](const Item& item) {
    fileop::Spot source;
    if (!fileop::OpenItem(ctx, item.source, item.source_stat, source)) return false;
    const fileop::Spot target = fileop::SpotOfPath(ctx, item.target);
    if (!target.folder)
      return ctx.Fail(item.target, errno,
                      "cannot use the target folder of '" + fileop::ShortPath(item.target) + "'");
    fileop::RemoveLeftovers(ctx, target.folder, fileop::DirName(item.target));
    return move ? fileop::MoveItem(ctx, source, item.source_stat, target)
                : fileop::CopyItem(ctx, source, item.source_stat, target, false);
  };
  const bool ok = SettleEach(ctx, items, transfer);
  // Also after a failure or a cancel: what was moved completely leaves its source.
  return fileop::RemoveMovedSources(ctx) && ok;
}

bool RunRename(Context& ctx, const SHFILEOPSTRUCTA& request) {
  std::vector<Item> items;
  if (!fileop::PlanRename(ctx, fileop::ParseList(request.pFrom), fileop::ParseList(request.pTo), items))
    return false;
  BeginProgress(ctx, "Renaming", request.lpszProgressTitle, items, false);
  // False when the item failed; a skipped collision is settled, a cancel stops.
  const auto rename = [&](const Item& item) {
    fileop::Spot source;
    if (!fileop::OpenItem(ctx, item.source, item.source_stat, source)) return false;
    // A rename stays in its folder: the new name is in the folder already open.
    const fileop::Spot at{source.folder, fileop::BaseName(item.target), item.target};
    fileop::Target target =
        fileop::ResolveTarget(ctx, fileop::Verb::kRename, item.source, item.source_stat, at);
    ctx.StartItem(item.source);
    if (target.how == fileop::Placement::kSkip) return true;
    if (target.how == fileop::Placement::kStop) return false;
    const int error = fileop::PlaceSettlingCollisions(
        ctx, fileop::Verb::kRename, item.source, item.source_stat, target, [&](const fileop::Target& t) {
          return fileop::RenameInto(ctx, source, t.at, t.how == fileop::Placement::kReplace);
        });
    if (error > 0)
      return ctx.Fail(item.source, error,
                      "cannot rename '" + fileop::ShortPath(item.source) + "' to '" +
                          fileop::ShortPath(target.at.path) + "'");
    if (error == 0) ctx.FinishItems(1, 0);
    return error == 0 || target.how != fileop::Placement::kStop;
  };
  return SettleEach(ctx, items, rename);
}

bool RunDelete(Context& ctx, const SHFILEOPSTRUCTA& request) {
  std::vector<Item> items;
  if (!fileop::PlanDelete(ctx, fileop::ParseList(request.pFrom), items)) return false;
  if (items.empty()) return true;
  const bool to_trash = ctx.Has(FOF_ALLOWUNDO);
  if (!ctx.Has(FOF_NOCONFIRMATION) && !ctx.ui.ConfirmDelete(items.front().source, items.size(), to_trash)) {
    ctx.LeftUndone(items.size());
    return ctx.Cancel();
  }
  BeginProgress(ctx, "Deleting", request.lpszProgressTitle, items, !to_trash);
  const auto remove = [&](const Item& item) {
    fileop::Spot source;
    if (!fileop::OpenItem(ctx, item.source, item.source_stat, source)) return false;
    return to_trash ? fileop::TrashItem(ctx, source, item.source_stat)
                    : fileop::RemoveTree(ctx, source, item.source_stat);
  };
  return SettleEach(ctx, items, remove);
}

}  // namespace

PosixFileOperationEngine::PosixFileOperationEngine(FileOperationUiFactory ui, FileSystemCalls& calls,
                                                   FileOperationEngineOptions options)
    : ui_(std::move(ui)), calls_(calls), options_(options) {
  if (options_.copy_block_bytes == 0)
    options_.copy_block_bytes = FileOperationEngineOptions{}.copy_block_bytes;
}

int PosixFileOperationEngine::Run(SHFILEOPSTRUCTA& request) {
  last_failure_ = {};
  request.fAnyOperationsAborted = 0;
  try {
    std::unique_ptr<FileOperationUi> ui = ui_ ? ui_(request.hwnd) : MakeFileOperationUi(request.hwnd);
    if (!ui) ui = std::make_unique<SilentFileOperationUi>();
    Context ctx(calls_, *ui, request.fFlags, options_.copy_block_bytes, options_.threads);
    switch (request.wFunc) {
      case FO_COPY:
        RunCopyOrMove(ctx, false, request);
        break;
      case FO_MOVE:
        RunCopyOrMove(ctx, true, request);
        break;
      case FO_DELETE:
        RunDelete(ctx, request);
        break;
      case FO_RENAME:
        RunRename(ctx, request);
        break;
      default:
        ctx.Fail({}, EINVAL, "unknown operation code " + std::to_string(request.wFunc));
        break;
    }
    ctx.EndProgress();
    ctx.ShowUnsettledFailure();
    last_failure_ = ctx.failure();
    last_failure_.skipped = ctx.declined();
    last_failure_.not_done = ctx.not_done();
    // Something asked was left undone: a part the user declined, or all that a failure or a
    // cancel kept from being done.
    request.fAnyOperationsAborted = ctx.aborted() || last_failure_.code != 0 ? 1 : 0;
  } catch (const std::bad_alloc&) {
    last_failure_ = {ENOMEM, {}, "out of memory"};
    request.fAnyOperationsAborted = 1;
  } catch (const std::exception& e) {
    // A UI that throws (a dialog that failed to open) ends the operation, not the program.
    last_failure_ = {EIO, {}, e.what()};
    request.fAnyOperationsAborted = 1;
  }
  return last_failure_.code;
}

}  // namespace quillon::platform
