#include "directory_sizes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "remove_tree.h"
#include "temporaries.h"
#include "trash_info.h"
#include "whole_files.h"

namespace quillon::platform::fileop {

namespace {

constexpr const char* kCache = "directorysizes";
// A cache line is a few dozen bytes; one of a trash this large is no cache of ours to rewrite.
constexpr std::size_t kMaxCacheSize = 64 * 1024 * 1024;

// The NAME of a line "SIZE MTIME NAME"; empty when the line is not one.
std::string_view LineName(std::string_view line) {
  for (int field = 0; field < 2; ++field) {
    const std::size_t space = line.find(' ');
    if (space == 0 || space == std::string_view::npos) return {};
    line.remove_prefix(space + 1);
  }
  return line;
}

}  // namespace

void DropDirectorySizes(Context& ctx, const FolderRef& trash, const std::set<std::string>& gone) {
  if (!trash || gone.empty()) return;
  const int saved = errno;
  std::string text;
  struct stat st {};
  if (!ReadRegularFileAt(ctx.os, trash->fd(), kCache, kMaxCacheSize, text, st)) {
    errno = saved;
    return;
  }
  std::string kept;
  bool dropped = false;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view line(text.data() + start, end - start);
    std::string_view name = LineName(line);
    if (!name.empty() && name.back() == '\n') name.remove_suffix(1);
    if (!name.empty() && gone.count(PercentDecodePath(name)) != 0) {
      dropped = true;
    } else {
      kept += line;
    }
    start = end;
  }
  if (dropped) {
    // A killed rewrite leaves its temporary in the trash folder; the next one clears it.
    RemoveLeftovers(ctx, trash, {});
    const Spot cache{trash, kCache, kCache};
    Spot temp;
    const int fd = CreateTemporaryFile(ctx, cache, temp, st.st_mode & 0777);
    if (fd >= 0) {
      const bool written = WriteAll(ctx.os, fd, kept) == 0;
      if (ctx.os.Close(fd) == 0 && written && RenameInto(ctx, temp, cache, true) == 0) {
        errno = saved;
        return;
      }
      RemoveTemporary(ctx, temp);
    }
  }
  errno = saved;
}

}  // namespace quillon::platform::fileop
