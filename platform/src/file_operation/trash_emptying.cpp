// Emptying a trash: its items removed on the engine's pool of workers, each item's info once
// the item is wholly gone, and the items' lines dropped from the folder-size cache (as they are
// for an item restored).
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string_view>

#include "context.h"
#include "directory_sizes.h"
#include "paths.h"
#include "quillon/platform/file_operation_ui.h"
#include "quillon/platform/trash_can.h"
#include "remove_tree.h"
#include "trash.h"

namespace quillon::platform {
namespace {

using fileop::FolderRef;

// What becomes of each item; the watcher's calls come from any thread.
class Emptier final : public fileop::RemovalWatcher {
 public:
  struct Item {
    std::string shown;      // the item's path, for a failure
    std::string info_name;  // in "info"; empty for none
    std::string name;       // in "files"; empty for an info alone
    bool failed = false;
    bool gone = false;
    std::string reason;
  };

  Emptier(fileop::Context& ctx, FolderRef info, std::vector<Item> items)
      : ctx_(ctx), info_(std::move(info)), items_(std::move(items)) {}

  void Failed(std::size_t item, const std::string&, int error, const std::string& what) override {
    Fail(item, what + ": " + fileop::ReasonText(error));
  }

  void Gone(std::size_t index) override {
    Item& item = items_[index];
    // The info goes only after the item: one that stays, even in part, keeps it.
    if (!item.info_name.empty() && ctx_.os.UnlinkAt(info_->fd(), item.info_name.c_str(), 0) != 0 &&
        errno != ENOENT) {
      Fail(index, "cannot delete '" + fileop::ShortPath(item.info_name) + "': " + fileop::ReasonText(errno));
      return;
    }
    const std::lock_guard<std::mutex> hold(lock_);
    item.gone = true;
  }

  void Fail(std::size_t index, std::string reason) {
    const std::lock_guard<std::mutex> hold(lock_);
    Item& item = items_[index];
    if (item.failed) return;  // the first failure tells why
    item.failed = true;
    item.reason = std::move(reason);
  }

  // After the removal: what is done and what is not.
  const std::vector<Item>& items() const { return items_; }

 private:
  fileop::Context& ctx_;
  FolderRef info_;
  std::mutex lock_;
  std::vector<Item> items_;
};

// The name of `path` in the folder `folder`; empty when it lies elsewhere.
std::string NameIn(const std::string& path, const std::string& folder) {
  if (path.size() <= folder.size() + 1 || !path.starts_with(folder) || path[folder.size()] != '/') return {};
  const std::string name = path.substr(folder.size() + 1);
  return name.find('/') == std::string::npos && name != "." && name != ".." ? name : std::string();
}

}  // namespace

std::vector<TrashDeletionFailure> EmptyTrash(const TrashFolder& trash, const std::vector<TrashedItem>& items,
                                             unsigned threads) {
  std::vector<TrashDeletionFailure> failures;
  if (items.empty()) return failures;
  FileSystemCalls& os = CurrentFileSystemCalls();
  SilentFileOperationUi ui;
  fileop::Context ctx(os, ui, FOF_SILENT | FOF_NOERRORUI | FOF_NOCONFIRMATION, 0, threads);
  fileop::TrashParts parts;
  if (!fileop::OpenTrashParts(ctx, trash.folder, trash.topdir, parts)) {
    const std::string why = "cannot open the trash '" + fileop::ShortPath(trash.folder) +
                            "': " + fileop::ReasonText(errno != 0 ? errno : ENOENT);
    for (const TrashedItem& item : items)
      failures.push_back({item.files_path.empty() ? item.info_path : item.files_path, why});
    return failures;
  }
  const std::string files = trash.folder + "/files";
  const std::string info = trash.folder + "/info";
  std::vector<Emptier::Item> plan;
  for (const TrashedItem& item : items) {
    Emptier::Item& planned = plan.emplace_back();
    planned.shown = item.files_path.empty() ? item.info_path : item.files_path;
    if (!item.files_path.empty()) planned.name = NameIn(item.files_path, files);
    if (!item.info_path.empty()) planned.info_name = NameIn(item.info_path, info);
    const bool outside = (!item.files_path.empty() && planned.name.empty()) ||
                         (!item.info_path.empty() && planned.info_name.empty());
    if (outside) {
      planned.failed = true;
      planned.reason = "'" + fileop::ShortPath(planned.shown) + "' is not in the trash '" +
                       fileop::ShortPath(trash.folder) + "'";
    }
  }
  Emptier emptier(ctx, parts.info, std::move(plan));
  {
    fileop::ItemsRemoval removal(ctx, emptier);
    for (std::size_t i = 0; i < emptier.items().size(); ++i) {
      const Emptier::Item& item = emptier.items()[i];
      if (item.failed) continue;
      if (item.name.empty()) {  // an info whose item is gone
        emptier.Gone(i);
        continue;
      }
      const fileop::Spot spot = fileop::SpotIn(parts.files, files, item.name);
      struct stat st;
      if (!fileop::LStatAt(ctx, spot, st)) {
        if (errno == ENOENT) {
          emptier.Gone(i);  // gone meanwhile
        } else {
          emptier.Failed(i, spot.path, errno, "cannot delete '" + fileop::ShortPath(spot.path) + "'");
        }
        continue;
      }
      removal.Remove(i, spot, st);
    }
    removal.Wait();
  }
  std::set<std::string> gone;
  for (const Emptier::Item& item : emptier.items()) {
    if (item.gone && !item.name.empty()) gone.insert(item.name);
    if (!item.gone) {
      failures.push_back(
          {item.shown, item.failed ? item.reason
                                   : "cancelled before '" + fileop::ShortPath(item.shown) + "' was deleted"});
    }
  }
  fileop::DropDirectorySizes(ctx, parts.folder, gone);
  return failures;
}

void ForgetDirectorySize(const TrashFolder& trash, const TrashedItem& item) {
  const std::string name = NameIn(item.files_path, trash.folder + "/files");
  if (name.empty()) return;
  SilentFileOperationUi ui;
  fileop::Context ctx(CurrentFileSystemCalls(), ui, FOF_SILENT | FOF_NOERRORUI, 0, 1);
  fileop::TrashParts parts;
  if (fileop::OpenTrashParts(ctx, trash.folder, trash.topdir, parts))
    fileop::DropDirectorySizes(ctx, parts.folder, {name});
}

}  // namespace quillon::platform
