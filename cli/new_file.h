// Files the tool writes where the user says, such as a package's pictures: made anew, so that
// what someone else left at the name (a link to a file of the user's, a FIFO) is neither followed
// nor waited on.
#pragma once

#include <string>
#include <string_view>

namespace quillon::cli {

// Writes `bytes` as the new file `path`: what stands at that name, unless it is a folder, is
// removed first (a link itself, not what it leads to), and the file is made only if nothing
// took the name meanwhile. 0, or the reason (errno; on Windows the system's error code).
int WriteNewFile(const std::string& path, std::string_view bytes);

}  // namespace quillon::cli
