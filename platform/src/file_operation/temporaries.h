// Writing a target so that no half-written item ever carries a real name: a new file is
// written as an anonymous file in the target's folder and linked in when complete; a file
// that replaces another, and every item where anonymous files are not offered, is written
// under a temporary name beside the target and renamed into place. A folder that a copy
// makes is filled under a temporary name (nothing in it has a real name yet) and renamed
// into place when its contents are in.
#pragma once

#include <string>

#include "context.h"
#include "paths.h"

namespace quillon::platform::fileop {

// A fresh hidden name in the folder of `target` (temporary_names.h), short enough for the
// file system's name limit.
std::string TemporaryName(Context& ctx, const std::string& target);

// Makes something under a fresh temporary name beside `target`: calls `make(path)` (which
// returns what the call it wraps returns, -1 with errno on failure) with fresh names while
// the name is taken. Returns the path that worked, or an empty string with errno set.
template <class Make>
std::string MakeTemporary(Context& ctx, const std::string& target, Make make) {
  const std::string folder = DirName(target);
  const std::string name = ctx.names.MakeUnder(
      BaseName(target), [&](const std::string& temp) { return make(JoinPath(folder, temp)); });
  return name.empty() ? name : JoinPath(folder, name);
}

// Creates and opens (write-only, with `mode` under the umask, exclusively) a new temporary
// file beside `target` and stores its path in `temp_path`. Returns the descriptor, or -1
// with errno.
int CreateTemporaryFile(Context& ctx, const std::string& target, std::string& temp_path, mode_t mode = 0600);

// Gives the anonymous file open as `fd` (made with O_TMPFILE) the name `path`, which must be
// free. Returns 0, EEXIST when the name is taken, EOPNOTSUPP when the system offers no way
// to name such a file (no /proc and no right to link by descriptor), or another errno.
int LinkAnonymous(Context& ctx, int fd, const std::string& path);

// Renames `from` to `to`. An existing `to` is replaced only when `replace`; otherwise
// EEXIST comes back and nothing changes. Returns 0 or the errno.
int RenameInto(Context& ctx, const std::string& from, const std::string& to, bool replace);

// Removes a temporary left by a failure; keeps the caller's errno.
void RemoveTemporary(Context& ctx, const std::string& temp_path, bool is_folder = false);

// Removes a temporary folder and everything in it, quietly (no progress, no failure
// recorded; it works after a cancel too); keeps the caller's errno. Links in it are
// removed, never followed.
void RemoveTemporaryTree(Context& ctx, const std::string& temp_path);

}  // namespace quillon::platform::fileop
