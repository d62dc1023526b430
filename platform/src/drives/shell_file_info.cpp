/*
 * Answers shell queries about a drive root from the current Drives service and keeps a
 * process-wide set of the icon handles it has given out. The image list handle is the address of
 * the service's own table of icon names, so SystemImageListNames recognises it by comparing
 * addresses. Icon handles are counter values: a query with SHGFI_ICON adds one to the set and
 * DestroyIcon takes it out, under the same mutex.
 */
#include "quillon/platform/shell_file_info.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "quillon/platform/drives.h"

namespace quillon::platform {

namespace {

std::mutex icons_mutex;
std::set<HICON> live_icons;
HICON next_icon = 0;

HIMAGELIST HandleOf(const std::vector<std::vector<std::string>>& names) {
  return reinterpret_cast<HIMAGELIST>(&names);
}

}  // namespace

uintptr_t SHGetFileInfoA(const char* path, uint32_t attributes, SHFILEINFOA* info, uint32_t size,
                         uint32_t flags) {
  (void)attributes;
  if (!info || size != sizeof(SHFILEINFOA)) return 0;
  Drives& drives = CurrentDrives();
  const std::string root = path ? path : "";
  // This flag takes precedence: the display name and icon flags are then not looked at.
  if (flags & SHGFI_SYSICONINDEX) {
    const auto& names = drives.SmallIconNames();
    if (names.empty()) return 0;
    if (!root.empty()) (void)drives.GetSmallIconIndex(root, info->iIcon);
    return HandleOf(names);
  }
  uintptr_t result = 0;
  if (flags & SHGFI_DISPLAYNAME) {
    std::string name;
    if (drives.GetDisplayName(root, name)) {
      // A name longer than kMaxPath - 1 bytes is cut to leave room for the terminator.
      const size_t n = std::min(name.size(), static_cast<size_t>(kMaxPath - 1));
      std::memcpy(info->szDisplayName, name.data(), n);
      info->szDisplayName[n] = '\0';
      result = 1;
    }
  }
  if (flags & SHGFI_ICON) {
    int32_t index = 0;
    if (drives.GetSmallIconIndex(root, index)) {
      info->iIcon = index;
      std::lock_guard lock(icons_mutex);
      // Passes over 0 and, once the counter has wrapped round, handles that are still live.
      do ++next_icon;
      while (next_icon == 0 || live_icons.count(next_icon));
      live_icons.insert(next_icon);
      info->hIcon = next_icon;
      result = 1;
    }
  }
  return result;
}

bool DestroyIcon(HICON icon) {
  std::lock_guard lock(icons_mutex);
  return live_icons.erase(icon) > 0;
}

int LiveIconCount() {
  std::lock_guard lock(icons_mutex);
  return static_cast<int>(live_icons.size());
}

const std::vector<std::vector<std::string>>* SystemImageListNames(HIMAGELIST list) {
  if (list == 0) return nullptr;
  const auto& names = CurrentDrives().SmallIconNames();
  return list == HandleOf(names) ? &names : nullptr;
}

}  // namespace quillon::platform
