/*
 * Finds the trash folders within reach and lists what each one holds. AllTrashes gathers the home
 * trash and then those on each mount point; ListTrash takes one such folder with its top folder,
 * pairs the names in "files" with the infos in "info", and returns one record per name. Nothing is
 * kept between calls, so each listing reads the disk again and may be out of date by the time it
 * is used.
 */
#include "quillon/platform/trash_can.h"

#include <fcntl.h>
#include <libmount/libmount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "context.h"
#include "folder_entries.h"
#include "quillon/platform/file_operation_ui.h"
#include "trash.h"
#include "trash_info.h"
#include "whole_files.h"

namespace quillon::platform {
namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";
// An info is a few hundred bytes; anything much larger is not one.
constexpr std::size_t kMaxInfoSize = 64 * 1024;

// The listing has its own descriptor, opened through ".", so closing it leaves the caller's folder
// open. A folder that cannot be opened gives no names, just like an empty one.
std::vector<std::string> Names(FileSystemCalls& os, const fileop::FolderRef& folder) {
  std::vector<std::string> names;
  DIR* dir = fileop::OpenFolder(os, folder->fd(), ".");
  if (dir == nullptr) return names;
  std::vector<fileop::FolderEntry> entries;
  fileop::ReadFolderEntries(os, dir, entries);
  os.CloseDir(dir);
  for (fileop::FolderEntry& entry : entries) names.push_back(std::move(entry.name));
  return names;
}

// The text of the regular file `name` in `folder`, not following a link; false when it cannot be
// read whole.
bool ReadInfo(FileSystemCalls& os, const fileop::FolderRef& folder, const std::string& name,
              std::string& text) {
  struct stat st {};
  return fileop::ReadRegularFileAt(os, folder->fd(), name.c_str(), kMaxInfoSize, text, st);
}

// "YYYY-MM-DDThh:mm:ss" in local time as an instant; -1 when it is not one.
std::time_t DeletionInstant(const std::string& date) {
  struct tm fields {};
  int consumed = 0;
  // Six matched fields alone would let trailing text pass, so %n records how far the match got:
  // "2024-03-05T10:20:30Z" stops at 19 of 20 characters and gives -1.
  if (std::sscanf(date.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &fields.tm_year, &fields.tm_mon, &fields.tm_mday,
                  &fields.tm_hour, &fields.tm_min, &fields.tm_sec, &consumed) != 6 ||
      static_cast<std::size_t>(consumed) != date.size())
    return -1;
  fields.tm_year -= 1900;
  fields.tm_mon -= 1;
  // A negative value makes mktime work out whether summer time applied on that date; the zero set
  // above would claim standard time.
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

// The mount points of this process's mount table, in table order.
std::vector<std::string> MountPoints() {
  std::vector<std::string> points;
  struct TableDeleter {
    void operator()(libmnt_table* t) const { mnt_unref_table(t); }
  };
  struct IterDeleter {
    void operator()(libmnt_iter* i) const { mnt_free_iter(i); }
  };
  std::unique_ptr<libmnt_table, TableDeleter> table(mnt_new_table());
  if (!table || mnt_table_parse_file(table.get(), "/proc/self/mountinfo") != 0) return points;
  std::unique_ptr<libmnt_iter, IterDeleter> iter(mnt_new_iter(MNT_ITER_FORWARD));
  libmnt_fs* fs = nullptr;
  // The target string belongs to the table, which is freed on return, so each one is copied.
  while (iter && mnt_table_next_fs(table.get(), iter.get(), &fs) == 0)
    if (const char* target = mnt_fs_get_target(fs); target != nullptr && target[0] == '/')
      points.emplace_back(target);
  return points;
}

}  // namespace

std::vector<TrashFolder> AllTrashes() {
  FileSystemCalls& os = CurrentFileSystemCalls();
  std::vector<TrashFolder> trashes;
  // One trash seen through two mounts (a bind mount) is listed once.
  std::set<std::pair<dev_t, ino_t>> seen;
  auto add = [&](std::string folder, std::string topdir) {
    struct stat st {};
    // Flags of 0 follow links, so a folder reached through a link is identified by what it points
    // to.
    if (os.FstatAt(AT_FDCWD, folder.c_str(), &st, 0) != 0 || !seen.insert({st.st_dev, st.st_ino}).second)
      return;
    trashes.push_back({std::move(folder), std::move(topdir)});
  };
  // The home trash goes first: if a mount point leads to the same folder, the entry kept is the
  // one with the empty topdir, which OpenTrashParts takes to mean the home trash.
  if (const std::string home = HomeTrash(); !home.empty()) add(home, {});
  SilentFileOperationUi ui;
  fileop::Context ctx(os, ui, 0, 0);
  for (const std::string& point : MountPoints())
    for (std::string& folder : fileop::VolumeTrashFolders(ctx, point)) add(std::move(folder), point);
  return trashes;
}

std::string HomeTrash() {
  return fileop::HomeTrashFolder();
}

std::vector<TrashedItem> ListTrash(const std::string& trash, const std::string& topdir) {
  FileSystemCalls& os = CurrentFileSystemCalls();
  // Read from the folders that emptying and deletion trust: a volume's trash swapped meanwhile for
  // a link to someone else's folder gives nothing.
  SilentFileOperationUi ui;
  fileop::Context ctx(os, ui, 0, 0);
  fileop::TrashParts parts;
  if (!fileop::OpenTrashParts(ctx, trash, topdir, parts)) return {};
  std::map<std::string, TrashedItem> by_name;
  // An item without an info still gets a record, with an empty info_path; an info without an item
  // gets one with an empty files_path.
  for (const std::string& name : Names(os, parts.files)) by_name[name].files_path = trash + "/files/" + name;
  for (const std::string& file : Names(os, parts.info)) {
    // "a.txt.trashinfo" is filed under "a.txt"; a file named just ".trashinfo" would leave an
    // empty name and is passed over.
    if (file.size() <= kInfoSuffix.size() || !file.ends_with(kInfoSuffix)) continue;
    TrashedItem& item = by_name[file.substr(0, file.size() - kInfoSuffix.size())];
    item.info_path = trash + "/info/" + file;
    std::string text;
    // The record already has its info_path here, so an unreadable or malformed info is still
    // listed and can be emptied.
    if (!ReadInfo(os, parts.info, file, text)) continue;
    if (const std::optional<fileop::TrashInfo> info = fileop::ParseTrashInfo(text)) {
      item.original_path = info->path;
      // A relative path counts from the volume's top folder: "docs/a" under "/mnt/usb" becomes
      // "/mnt/usb/docs/a", and under "/" it becomes "/docs/a", without a doubled slash.
      // ParseTrashInfo refuses empty paths, so path[0] exists.
      if (!topdir.empty() && info->path[0] != '/')
        item.original_path = (topdir == "/" ? std::string() : topdir) + "/" + info->path;
      item.deletion_date = info->deletion_date;
      item.deleted_at = DeletionInstant(info->deletion_date);
    }
  }
  std::vector<TrashedItem> items;
  for (auto& [name, item] : by_name) items.push_back(std::move(item));
  // Dates in this fixed-width form sort as text in time order, oldest first, and records without a
  // date come before them. Full ties keep the map's name order.
  std::stable_sort(items.begin(), items.end(), [](const TrashedItem& a, const TrashedItem& b) {
    return a.deletion_date != b.deletion_date ? a.deletion_date < b.deletion_date
                                              : a.original_path < b.original_path;
  });
  return items;
}

}  // namespace quillon::platform
