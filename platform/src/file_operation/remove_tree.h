// Removing an item for good: a file, a link, or a folder with its whole tree, walked
// without recursion (tree_walk.h). Links are removed, never followed.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>

#include "context.h"
#include "open_folder.h"

namespace quillon::platform::fileop {

// Removes `item` (its lstat `item_stat`) and reports each entry to the progress; a cancel
// stops between entries, leaving what is not yet removed.
bool RemoveTree(Context& ctx, const Spot& item, const struct stat& item_stat);

// What a removal of several items that goes on past failures (a trash being emptied) tells
// its caller, from any thread.
class RemovalWatcher {
 public:
  virtual ~RemovalWatcher() = default;
  // Something in item `item` could not be removed: the item stays, in part.
  virtual void Failed(std::size_t item, const std::string& path, int error, const std::string& what) = 0;
  // Item `item` is wholly gone.
  virtual void Gone(std::size_t item) = 0;
};

class Remover;

// Removes several items for good on one pool of workers (the request's threads), going on
// past failures as rm -rf does: whatever can go goes, and the watcher hears of each failure
// and of each item once all of it is gone.
class ItemsRemoval {
 public:
  ItemsRemoval(Context& ctx, RemovalWatcher& watcher);
  ~ItemsRemoval();
  ItemsRemoval(const ItemsRemoval&) = delete;
  ItemsRemoval& operator=(const ItemsRemoval&) = delete;

  // Removes item `index`, `item` (its lstat `item_stat`), now or soon.
  void Remove(std::size_t index, const Spot& item, const struct stat& item_stat);
  // Waits until every item is gone or has failed; once, after the last Remove.
  void Wait();

 private:
  std::unique_ptr<Remover> remover_;
};

// Removes a temporary folder of ours and everything in it, quietly (no progress, no
// failure recorded; it works after a cancel too); keeps the caller's errno.
void RemoveTemporaryTree(Context& ctx, const Spot& temp);

// Removes from `folder` (shown as `path`) what killed operations left there: the hidden
// temporaries and staging folders of writers that have provably ended (temporary_names.h),
// once per folder and request. A live operation's and another user's are kept.
void RemoveLeftovers(Context& ctx, const FolderRef& folder, const std::string& path);

}  // namespace quillon::platform::fileop
