/*
 * Collects copied sources in the context's batch and removes them together after one syncfs.
 * RemoveSourceLater adds a source, and calls RemoveMovedSources first when the batch cannot take
 * it. The last batch waits until RemoveMovedSources is called once more, so a move has to end with
 * that call. Sources are removed in the order they were noted, which is why a folder must come
 * after its contents.
 */
#include "moved_sources.h"

#include <fcntl.h>

#include <cerrno>

namespace quillon::platform::fileop {

namespace {

constexpr std::size_t kBatchItems = 16384;
// The limit is tested before a source is added, so a batch can pass it: at 900 MiB it still takes
// a 5 GiB file, and the next source then flushes it.
constexpr std::uint64_t kBatchBytes = std::uint64_t{1} << 30;
// Each source folder in a batch is held open until the batch goes.
constexpr std::size_t kBatchFolders = 64;

bool Unchanged(const struct stat& was, const struct stat& now) {
  return was.st_dev == now.st_dev && was.st_ino == now.st_ino && was.st_size == now.st_size &&
         was.st_mtim.tv_sec == now.st_mtim.tv_sec && was.st_mtim.tv_nsec == now.st_mtim.tv_nsec;
}

}  // namespace

bool RemoveSourceLater(Context& ctx, const Spot& source, const struct stat& as_copied,
                       const FolderRef& copies, bool folder) {
  MoveBatch& batch = ctx.batch;
  // A 65th folder makes the batch full, but a further file from one of the 64 already held does
  // not.
  const bool full = batch.sources.size() >= kBatchItems || batch.bytes >= kBatchBytes ||
                    (batch.folders.size() >= kBatchFolders && batch.folders.count(source.folder.get()) == 0);
  // One syncfs covers one file system, so all copies in a batch must share a device.
  if (!batch.sources.empty() && (copies->dev() != batch.copies->dev() || full) && !RemoveMovedSources(ctx))
    return false;
  batch.sources.push_back({source, as_copied, folder});
  batch.folders.insert(source.folder.get());
  if (!folder) batch.bytes += static_cast<std::uint64_t>(as_copied.st_size);
  batch.copies = copies;
  return true;
}

bool RemoveMovedSources(Context& ctx) {
  MoveBatch& pending = ctx.batch;
  if (pending.sources.empty()) return true;
  std::vector<MoveBatch::Source> batch;
  // The batch is emptied before anything can fail, so after a failed flush these sources stay in
  // place and a later call does not try them again.
  batch.swap(pending.sources);
  pending.folders.clear();
  pending.bytes = 0;
  ++pending.flushes;
  const FolderRef copies = std::move(pending.copies);
  if (ctx.os.Syncfs(copies->fd()) != 0)
    return ctx.Fail(batch.front().spot.path, errno,
                    "cannot make sure the copies of '" + ShortPath(batch.front().spot.path) +
                        "' are on the disk; their sources were kept");
  bool ok = true;
  for (const MoveBatch::Source& moved : batch) {
    const Spot& spot = moved.spot;
    if (moved.folder) {
      // Still holding something (a skipped item, a source that changed): it stays.
      if (ctx.os.UnlinkAt(spot.dir(), spot.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOTEMPTY &&
          errno != EEXIST && errno != ENOENT)
        ok = ctx.Fail(spot.path, errno,
                      "moved its contents, but cannot remove '" + ShortPath(spot.path) + "'");
      continue;
    }
    struct stat now;
    if (!LStatAt(ctx, spot, now)) {
      // A source already gone needs no removal and is no error.
      if (errno != ENOENT)
        ok = ctx.Fail(spot.path, errno, "copied, but cannot remove '" + ShortPath(spot.path) + "'");
      continue;
    }
    if (!Unchanged(moved.as_copied, now)) {
      ok = ctx.Fail(spot.path, EAGAIN,
                    "'" + ShortPath(spot.path) + "' changed after it was copied; it was kept");
      continue;
    }
    if (ctx.os.UnlinkAt(spot.dir(), spot.name.c_str(), 0) != 0)
      ok = ctx.Fail(spot.path, errno, "copied, but cannot remove '" + ShortPath(spot.path) + "'");
  }
  return ok;
}

}  // namespace quillon::platform::fileop
