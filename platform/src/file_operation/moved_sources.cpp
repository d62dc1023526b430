#include "moved_sources.h"

#include <fcntl.h>

#include <cerrno>

#include "paths.h"

namespace quillon::platform::fileop {

namespace {

constexpr std::size_t kBatch = 1024;

bool Unchanged(const struct stat& was, const struct stat& now) {
  return was.st_dev == now.st_dev && was.st_ino == now.st_ino && was.st_size == now.st_size &&
         was.st_mtim.tv_sec == now.st_mtim.tv_sec && was.st_mtim.tv_nsec == now.st_mtim.tv_nsec;
}

}  // namespace

bool RemoveSourceLater(Context& ctx, const std::string& source, const struct stat& as_copied,
                       const std::string& copy) {
  const std::string folder = DirName(copy);
  const dev_t device = ctx.FolderDevice(folder);
  if (!ctx.moved_sources.empty() &&
      (device != ctx.moved_copies_device || ctx.moved_sources.size() >= kBatch) && !RemoveMovedSources(ctx))
    return false;
  ctx.moved_sources.push_back({source, as_copied});
  ctx.moved_copies_folder = folder;
  ctx.moved_copies_device = device;
  return true;
}

bool RemoveMovedSources(Context& ctx) {
  if (ctx.moved_sources.empty()) return true;
  std::vector<Context::MovedSource> batch;
  batch.swap(ctx.moved_sources);
  const int fd =
      ctx.os.OpenAt(AT_FDCWD, ctx.moved_copies_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    if (ctx.os.Syncfs(fd) != 0) error = errno;
    ctx.os.Close(fd);
  }
  if (error != 0)
    return ctx.Fail(batch.front().path, error,
                    "cannot make sure the copies in '" + ctx.moved_copies_folder +
                        "' are on the disk; their sources were kept");
  bool ok = true;
  for (const Context::MovedSource& moved : batch) {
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
