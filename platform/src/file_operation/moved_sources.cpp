#include "moved_sources.h"

#include <fcntl.h>

#include <cerrno>

#include "paths.h"

namespace quillon::platform::fileop {

namespace {

constexpr std::size_t kBatchItems = 16384;
constexpr std::uint64_t kBatchBytes = std::uint64_t{1} << 30;

bool Unchanged(const struct stat& was, const struct stat& now) {
  return was.st_dev == now.st_dev && was.st_ino == now.st_ino && was.st_size == now.st_size &&
         was.st_mtim.tv_sec == now.st_mtim.tv_sec && was.st_mtim.tv_nsec == now.st_mtim.tv_nsec;
}

}  // namespace

bool RemoveSourceLater(Context& ctx, const std::string& source, const struct stat& as_copied,
                       const std::string& copy, bool folder) {
  const std::string copy_folder = DirName(copy);
  const dev_t device = ctx.FolderDevice(copy_folder);
  const bool full = ctx.batch.sources.size() >= kBatchItems || ctx.batch.bytes >= kBatchBytes;
  if (!ctx.batch.sources.empty() && (device != ctx.batch.copies_device || full) && !RemoveMovedSources(ctx))
    return false;
  ctx.batch.sources.push_back({source, as_copied, folder});
  if (!folder) ctx.batch.bytes += static_cast<std::uint64_t>(as_copied.st_size);
  ctx.batch.copies_folder = copy_folder;
  ctx.batch.copies_device = device;
  return true;
}

bool RemoveMovedSources(Context& ctx) {
  if (ctx.batch.sources.empty()) return true;
  std::vector<MoveBatch::Source> batch;
  batch.swap(ctx.batch.sources);
  ctx.batch.bytes = 0;
  const int fd =
      ctx.os.OpenAt(AT_FDCWD, ctx.batch.copies_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    if (ctx.os.Syncfs(fd) != 0) error = errno;
    ctx.os.Close(fd);
  }
  if (error != 0)
    return ctx.Fail(batch.front().path, error,
                    "cannot make sure the copies in '" + ctx.batch.copies_folder +
                        "' are on the disk; their sources were kept");
  bool ok = true;
  for (const MoveBatch::Source& moved : batch) {
    if (moved.folder) {
      // Still holding something (a skipped item, a source that changed): it stays.
      if (ctx.os.UnlinkAt(AT_FDCWD, moved.path.c_str(), AT_REMOVEDIR) != 0 && errno != ENOTEMPTY &&
          errno != EEXIST && errno != ENOENT)
        ok = ctx.Fail(moved.path, errno, "moved its contents, but cannot remove '" + moved.path + "'");
      continue;
    }
    struct stat now;
    if (!LStat(ctx.os, moved.path, now)) {
      if (errno != ENOENT) ok = ctx.Fail(moved.path, errno, "copied, but cannot remove '" + moved.path + "'");
      continue;
    }
    if (!Unchanged(moved.as_copied, now)) {
      ok = ctx.Fail(moved.path, EAGAIN, "'" + moved.path + "' changed after it was copied; it was kept");
      continue;
    }
    if (ctx.os.UnlinkAt(AT_FDCWD, moved.path.c_str(), 0) != 0)
      ok = ctx.Fail(moved.path, errno, "copied, but cannot remove '" + moved.path + "'");
  }
  return ok;
}

}  // namespace quillon::platform::fileop
