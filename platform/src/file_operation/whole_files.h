// Small files read and written whole, through the system-call seam: a trash's info files and
// its directorysizes cache, and the blocks of a copy.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "quillon/platform/file_system_calls.h"

namespace quillon::platform::fileop {

// Writes all of `text` to `fd`, going on after a signal: 0, or the errno (EIO when the system
// wrote nothing).
int WriteAll(FileSystemCalls& os, int fd, std::string_view text);

// Appends the text of the regular file `name` in the folder `dir_fd` to `text`, not following a
// link and never waiting on a FIFO; its status goes to `st`. False when it cannot be read whole
// or holds more than `max_size` bytes.
bool ReadRegularFileAt(FileSystemCalls& os, int dir_fd, const char* name, std::size_t max_size,
                       std::string& text, struct stat& st);

}  // namespace quillon::platform::fileop
