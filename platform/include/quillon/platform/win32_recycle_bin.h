// The Windows recycle bin, through the shell's own calls: its size (SHQueryRecycleBinW), its
// items with where they were deleted from and when (the recycle-bin folder's IShellFolder2),
// an item put back or deleted for good (the commands its context menu offers), and the whole
// bin emptied (SHEmptyRecycleBinW). Deleting into the bin is the file operation's
// (FOF_ALLOWUNDO). Paths are UTF-8 with "\". A call that fails leaves the system's code (a
// Win32 error or an HRESULT) in errno.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "quillon/platform_export.h"

namespace quillon::platform {

struct QUILLON_PLATFORM_EXPORT RecycledItem {
  std::string id;               // the item's parsing name in the bin, by which it is found again
  std::string original_path;    // the full path it was deleted from
  std::string deletion_date;    // "2024-07-03 11:46:40", local time; empty when the shell gives none
  std::time_t deleted_at = -1;  // the same instant; -1 when unknown
};

struct QUILLON_PLATFORM_EXPORT RecycleBinSize {
  int64_t items = 0;
  int64_t bytes = 0;
};

// The number of items and their bytes in the bins of every drive.
QUILLON_PLATFORM_EXPORT bool QueryRecycleBin(RecycleBinSize& size);

// Every item of the bin, oldest first (then by original path).
QUILLON_PLATFORM_EXPORT bool ListRecycleBin(std::vector<RecycledItem>& items);

// The item last deleted from `path` (relative paths are taken from the current folder;
// letter case does not matter), or null.
QUILLON_PLATFORM_EXPORT const RecycledItem* LastDeletedFrom(const std::vector<RecycledItem>& items,
                                                            const std::string& path);

// The full form of `path`, as LastDeletedFrom compares it; `path` itself when it has none.
QUILLON_PLATFORM_EXPORT std::string FullPathName(const std::string& path);

enum class RecycleOutcome : uint8_t {
  kDone,
  kPlaceTaken,  // something is at the original path: nothing is overwritten
  kGone,        // the item is no longer in the bin
  kNotOffered,  // the shell offers no such command for the item, or did not carry it out
  kFailed,      // errno tells why
};

// Puts the item back where it was deleted from (the shell's "undelete"), unless something is
// there now.
QUILLON_PLATFORM_EXPORT RecycleOutcome RestoreRecycled(const RecycledItem& item);

// Deletes the item from the bin for good (the shell's "delete"), asking nothing.
QUILLON_PLATFORM_EXPORT RecycleOutcome EraseRecycled(const RecycledItem& item);

// Empties the bins of every drive, asking nothing and showing no progress.
QUILLON_PLATFORM_EXPORT bool EmptyRecycleBin();

}  // namespace quillon::platform
