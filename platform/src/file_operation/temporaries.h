// Writing under a temporary name beside the target and renaming it into place, so that no
// half-written item ever carries a real name.
#pragma once

#include <string>

#include "context.h"

namespace quillon::platform::fileop {

// A fresh hidden name in the folder of `target` (".NAME.~qop-PID-N"), short enough for the
// file system's name limit.
std::string TemporaryName(Context& ctx, const std::string& target);

// Creates and opens (write-only, mode 0600, exclusively) a new temporary file beside
// `target` and stores its path in `temp_path`. Returns the descriptor, or -1 with errno.
int CreateTemporaryFile(Context& ctx, const std::string& target, std::string& temp_path);

// Renames `from` to `to`. An existing `to` is replaced only when `replace`; otherwise
// EEXIST comes back and nothing changes. Returns 0 or the errno.
int RenameInto(Context& ctx, const std::string& from, const std::string& to, bool replace);

// Removes a temporary left by a failure; keeps the caller's errno.
void RemoveTemporary(Context& ctx, const std::string& temp_path, bool is_folder = false);

}  // namespace quillon::platform::fileop
