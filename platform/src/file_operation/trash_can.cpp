#include "quillon/platform/trash_can.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string_view>

#include "folder_entries.h"
#include "trash.h"
#include "trash_info.h"

namespace quillon::platform {
namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";
// An info is a few hundred bytes; anything much larger is not one.
constexpr std::size_t kMaxInfoSize = 64 * 1024;

std::vector<std::string> Names(FileSystemCalls& os, const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = fileop::OpenFolder(os, AT_FDCWD, folder.c_str());
  if (dir == nullptr) return names;
  std::vector<fileop::FolderEntry> entries;
  fileop::ReadFolderEntries(os, dir, entries);
  os.CloseDir(dir);
  for (fileop::FolderEntry& entry : entries) names.push_back(std::move(entry.name));
  return names;
}

// The text of a regular file, not following a link; false when it cannot be read whole.
bool ReadInfo(FileSystemCalls& os, const std::string& path, std::string& text) {
  const int fd = os.OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat st {};
  bool ok =
      os.Fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kMaxInfoSize;
  char buffer[4096];
  while (ok) {
    const ssize_t n = os.Read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
    ok = text.size() <= kMaxInfoSize;
  }
  os.Close(fd);
  return ok;
}

// "YYYY-MM-DDThh:mm:ss" in local time as an instant; -1 when it is not one.
std::time_t DeletionInstant(const std::string& date) {
  struct tm fields {};
  int consumed = 0;
  if (std::sscanf(date.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &fields.tm_year, &fields.tm_mon, &fields.tm_mday,
                  &fields.tm_hour, &fields.tm_min, &fields.tm_sec, &consumed) != 6 ||
      static_cast<std::size_t>(consumed) != date.size())
    return -1;
  fields.tm_year -= 1900;
  fields.tm_mon -= 1;
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

}  // namespace

std::string HomeTrash() {
  return fileop::HomeTrashFolder();
}

std::vector<TrashedItem> ListTrash(const std::string& trash) {
  FileSystemCalls& os = CurrentFileSystemCalls();
  std::map<std::string, TrashedItem> by_name;
  for (const std::string& name : Names(os, trash + "/files"))
    by_name[name].files_path = trash + "/files/" + name;
  for (const std::string& file : Names(os, trash + "/info")) {
    if (file.size() <= kInfoSuffix.size() || !file.ends_with(kInfoSuffix)) continue;
    TrashedItem& item = by_name[file.substr(0, file.size() - kInfoSuffix.size())];
    item.info_path = trash + "/info/" + file;
    std::string text;
    if (!ReadInfo(os, item.info_path, text)) continue;
    if (const std::optional<fileop::TrashInfo> info = fileop::ParseTrashInfo(text)) {
      item.original_path = info->path;
      item.deletion_date = info->deletion_date;
      item.deleted_at = DeletionInstant(info->deletion_date);
    }
  }
  std::vector<TrashedItem> items;
  for (auto& [name, item] : by_name) items.push_back(std::move(item));
  std::stable_sort(items.begin(), items.end(), [](const TrashedItem& a, const TrashedItem& b) {
    return a.deletion_date != b.deletion_date ? a.deletion_date < b.deletion_date
                                              : a.original_path < b.original_path;
  });
  return items;
}

}  // namespace quillon::platform
