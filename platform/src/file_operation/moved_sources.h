// The sources of a move across file systems are removed only once their copies are on the
// disk. Flushing each copy on its own (fsync) would cost a disk flush per file; instead the
// sources wait in a batch until one syncfs of the target file system has flushed all their
// copies, and each is removed then only if it is still as it was copied. The batches are
// large (a flush commits the file system's journal, a cost per batch, not per file), but
// hold a bounded number of source folders open.
#pragma once

#include <sys/stat.h>

#include <atomic>

#include "context.h"
#include "open_folder.h"

namespace quillon::platform::fileop {

// Notes that `source` (`as_copied`: its lstat when it was copied) has a complete copy in
// the folder `copies`. Removes the batch first when it is full or its copies lie on another
// file system. A folder is noted after everything in it, and removed in its turn if it is
// empty then.
bool RemoveSourceLater(Context& ctx, const Spot& source, const struct stat& as_copied,
                       const FolderRef& copies, bool folder = false);

// A source whose copy a worker completed, noted for the request's thread, which hands it to
// RemoveSourceLater in the walk's order (a folder after what is in it).
struct MovedSource {
  Spot source;
  struct stat as_copied {};
  FolderRef copies;
  bool placed = false;            // its copy took its name
  std::atomic<bool> done{false};  // the worker is done with it
};

// Flushes the batch's copies to disk and removes its sources; a source that changed since
// it was copied is kept (and reported). Works also after a failure or a cancel: whatever
// was moved completely is then gone from its source.
bool RemoveMovedSources(Context& ctx);

}  // namespace quillon::platform::fileop
