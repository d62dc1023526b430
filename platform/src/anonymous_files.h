// Files written without a name (O_TMPFILE) and given one only when complete, so that a
// failure or a kill part way leaves nothing under any name.
#pragma once

#include "quillon/platform/file_system_calls.h"

namespace quillon::platform {

// Opens a new anonymous file, write-only, in the folder open as `dir_fd`. -1 with errno
// on failure; errno is then EOPNOTSUPP when this file system (or kernel) offers no
// anonymous files, and the caller writes under a temporary name instead.
int OpenAnonymousFile(FileSystemCalls& os, int dir_fd, mode_t mode);

// Gives the anonymous file open as `fd` the free name `name` in the folder open as
// `dir_fd`. Returns 0, EEXIST when the name is taken, EOPNOTSUPP when the system offers no
// way to name such a file (no /proc, and no right to link by descriptor), or another
// errno. `by_descriptor_refused` remembers across calls that linking by descriptor (which
// asks for CAP_DAC_READ_SEARCH) was refused, so it is not tried again.
int LinkAnonymousFile(FileSystemCalls& os, int fd, int dir_fd, const char* name, bool& by_descriptor_refused);

}  // namespace quillon::platform
