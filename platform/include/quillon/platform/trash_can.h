// What the trashes hold (the home trash and each mounted volume's), read as the freedesktop
// trash specification lays them out and as trash-cli and the desktop's file managers read them:
// files/NAME is a trashed item, and info/NAME.trashinfo tells where it was and when it was
// deleted, relative to the volume's top folder in a volume's trash. Deleting into the trash is
// the file-operation engine's (FOF_ALLOWUNDO); restoring and emptying go through the engine
// too, so that a tree is moved or removed as safely as any other.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "quillon/platform_export.h"

namespace quillon::platform {

struct QUILLON_PLATFORM_EXPORT TrashedItem {
  std::string files_path;       // the item itself: <trash>/files/NAME
  std::string info_path;        // <trash>/info/NAME.trashinfo; empty for an item without one
  std::string original_path;    // where it was deleted from; empty without an info
  std::string deletion_date;    // "2024-07-03T11:46:40", local time, as the info writes it
  std::time_t deleted_at = -1;  // the same instant; -1 when the date cannot be read
};

// A trash folder, and for a volume's trash the volume's top folder (mount point), to which
// its entries' paths are relative; empty for the home trash.
struct QUILLON_PLATFORM_EXPORT TrashFolder {
  std::string folder;
  std::string topdir;
};

// The home trash (when the environment names one) and then every trash of ours on a mounted
// volume that deletion would use and trust, each once.
QUILLON_PLATFORM_EXPORT std::vector<TrashFolder> AllTrashes();

// The home trash folder ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash); empty when the
// environment names no absolute folder.
QUILLON_PLATFORM_EXPORT std::string HomeTrash();

// Every entry of the trash folder `trash`, ordered by deletion date, then original path: the
// items with their info, an item whose info is missing or unreadable (original path empty),
// and an info whose item is gone (files_path empty). Empty when the trash does not exist, or
// with `topdir` when it is no trash of ours on that volume that deletion would use and trust
// (as AllTrashes gives them). With `topdir` a relative path in an info is taken from that folder.
QUILLON_PLATFORM_EXPORT std::vector<TrashedItem> ListTrash(const std::string& trash,
                                                           const std::string& topdir = {});

// What emptying could not delete: the item (its files_path, or its info_path for an info
// alone) and why ("cannot delete '/home/u/.local/share/Trash/files/a/b': Permission denied").
struct QUILLON_PLATFORM_EXPORT TrashDeletionFailure {
  std::string path;
  std::string reason;
};

// Deletes for good `items` of the trash `trash` (as ListTrash gives them): each item's file or
// tree, the files of all of them on `threads` threads (0: as many as the work and the machine
// call for; 1: this thread alone), going on past failures as trash-empty and rm -rf do; a
// folder of this user's without write permission (a read-only tree trashed) is given it. An
// item's info goes only once the item is wholly gone, so that what stays, even in part, is
// still listed; and the lines of the items deleted leave the trash's "directorysizes" cache.
// Returns what was not deleted, in the order of `items`.
QUILLON_PLATFORM_EXPORT std::vector<TrashDeletionFailure> EmptyTrash(const TrashFolder& trash,
                                                                     const std::vector<TrashedItem>& items,
                                                                     unsigned threads = 0);

// Drops the line of `item`, which has left the trash `trash` otherwise (restored), from the
// trash's "directorysizes" cache. Best effort.
QUILLON_PLATFORM_EXPORT void ForgetDirectorySize(const TrashFolder& trash, const TrashedItem& item);

}  // namespace quillon::platform
