/*
 * Creates, names, renames and removes the files through which a target is written. Callers get a
 * descriptor or an error number back and decide themselves what to report. What the system turns
 * out not to support is noted in the context, so later calls can start from it.
 */
#include "temporaries.h"

#include <fcntl.h>

#include <cerrno>

#include "anonymous_files.h"
#include "paths.h"

namespace quillon::platform::fileop {

Spot TemporaryName(Context& ctx, const Spot& target) {
  return SpotIn(target.folder, DirName(target.path), ctx.names.Next(target.name));
}

int CreateTemporaryFile(Context& ctx, const Spot& target, Spot& temp, mode_t mode) {
  int fd = -1;
  temp = MakeTemporary(ctx, target, [&](int dir, const char* name) {
    // O_EXCL makes a taken name fail with EEXIST instead of opening someone else's file, and
    // MakeTemporary then tries another.
    return fd = ctx.os.OpenAt(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  });
  return temp.folder ? fd : -1;
}

int RenameInto(Context& ctx, const Spot& from, const Spot& to, bool replace) {
  if (ctx.os.RenameAt(from.dir(), from.name.c_str(), to.dir(), to.name.c_str(),
                      replace ? 0 : RENAME_NOREPLACE) == 0)
    return 0;
  const int error = errno;
  // With `replace` no flag was passed, so EINVAL is then a real error and not a sign of missing
  // support.
  if (replace || error != EINVAL) return error;
  // A file system without RENAME_NOREPLACE: look first. The window between the look and the
  // rename is the one every tool has on such a file system.
  struct stat existing;
  if (LStatAt(ctx, to, existing)) return EEXIST;
  if (ctx.os.RenameAt(from.dir(), from.name.c_str(), to.dir(), to.name.c_str(), 0) == 0) return 0;
  return errno;
}

int LinkAnonymousAt(Context& ctx, int fd, int dir, const char* name) {
  bool by_descriptor_refused = ctx.refused.empty_path_link;
  const int error = LinkAnonymousFile(ctx.os, fd, dir, name, by_descriptor_refused);
  // Only ever set, never cleared, so one refusal holds for the context's later links.
  if (by_descriptor_refused) ctx.refused.empty_path_link = true;
  return error;
}

int LinkAnonymous(Context& ctx, int fd, const Spot& at) {
  return LinkAnonymousAt(ctx, fd, at.dir(), at.name.c_str());
}

void RemoveTemporary(Context& ctx, const Spot& temp) {
  const int saved = errno;
  ctx.os.UnlinkAt(temp.dir(), temp.name.c_str(), 0);
  errno = saved;
}

}  // namespace quillon::platform::fileop
