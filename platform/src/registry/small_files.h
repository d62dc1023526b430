// The few file operations the Linux registry store needs, each returning 0 or an errno value.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace quillon::platform::detail {

// What ReadSmallFile found at a path.
enum class FileKind { Regular, TooLarge, Other };

// Reads a regular file of at most max_size bytes into text (following symbolic links). A
// file that is larger, or is not a regular file, is reported through kind and not read;
// opening never blocks (a FIFO is "Other").
int ReadSmallFile(const std::string& path, size_t max_size, std::string& text, FileKind& kind);

// Creates a folder and its missing parents with the given mode.
int MakeFolders(const std::string& path, mode_t mode);

// Writes a file under a temporary name in its folder, flushes it to disk, gives it the mode
// and renames it to name, replacing any file there. Nothing is left behind on failure.
int WriteFileReplacing(const std::string& folder, const std::string& name, std::string_view content,
                       mode_t mode);

// Makes name in folder a symbolic link to target, replacing what is there, the same way.
int SymlinkReplacing(const std::string& folder, const std::string& name, const std::string& target);

}  // namespace quillon::platform::detail
