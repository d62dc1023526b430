// Writing a target so that no half-written item ever carries a real name: a new file is
// written as an anonymous file in the target's folder and linked in when complete; a file
// that replaces another, and every item where anonymous files are not offered, is written
// under a temporary name beside the target and renamed into place. A folder that a copy
// makes is filled under a temporary name (nothing in it has a real name yet) and renamed
// into place when its contents are in. Every call is relative to the folder's descriptor.
#pragma once

#include <string>

#include "context.h"
#include "open_folder.h"
#include "paths.h"

namespace quillon::platform::fileop {

// A fresh hidden name beside `target` (temporary_names.h), short enough for the file
// system's name limit.
Spot TemporaryName(Context& ctx, const Spot& target);

// Makes something under a fresh temporary name beside `target`: calls `make(folder_fd,
// name)` (which returns what the call it wraps returns, -1 with errno on failure) with
// fresh names while the name is taken. Returns the spot that worked, or one without a
// folder and with errno set.
template <class Make>
Spot MakeTemporary(Context& ctx, const Spot& target, Make make) {
  const int dir = target.dir();
  std::string name =
      ctx.names.MakeUnder(target.name, [&](const std::string& temp) { return make(dir, temp.c_str()); });
  if (name.empty()) return {};
  return SpotIn(target.folder, DirName(target.path), name);
}

// Creates and opens (write-only, with `mode` under the umask, exclusively) a new temporary
// file beside `target` and stores its spot in `temp`. Returns the descriptor, or -1 with
// errno.
int CreateTemporaryFile(Context& ctx, const Spot& target, Spot& temp, mode_t mode = 0600);

// Gives the anonymous file open as `fd` (made with O_TMPFILE) the free name `at`. Returns
// 0, EEXIST when the name is taken, EOPNOTSUPP when the system offers no way to name such
// a file, or another errno.
int LinkAnonymous(Context& ctx, int fd, const Spot& at);
// The same for the name `name` in the folder open as `dir`.
int LinkAnonymousAt(Context& ctx, int fd, int dir, const char* name);

// Renames `from` to `to`. An existing `to` is replaced only when `replace`; otherwise
// EEXIST comes back and nothing changes. Returns 0 or the errno.
int RenameInto(Context& ctx, const Spot& from, const Spot& to, bool replace);

// Removes a temporary file left by a failure; keeps the caller's errno.
void RemoveTemporary(Context& ctx, const Spot& temp);

}  // namespace quillon::platform::fileop
