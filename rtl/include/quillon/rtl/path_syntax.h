// The path syntax of the system the pack was built for: its delimiter, the root where a
// search starts by default, and the framework's path routines over them. On POSIX the
// delimiter is "/" and ":" is an ordinary character; on Windows it is "\" (the system takes
// "/" too) and a drive ends in ":".
#pragma once

#include <string>
#include <string_view>

#include "quillon/rtl_export.h"

namespace quillon::rtl {

// The delimiter the pack writes between folders: '/' or '\'.
QUILLON_RTL_EXPORT char PathDelim();

// Whether `c` separates folders in a path the system is given: '/' (and '\' on Windows).
QUILLON_RTL_EXPORT bool IsPathDelimiter(char c);

// The root of the first drive, where a search starts unless told otherwise: "/" or "C:\".
QUILLON_RTL_EXPORT std::string_view DefaultRootPath();

// `path` with one delimiter at its end (PathDelim's, unless it ends in one already).
QUILLON_RTL_EXPORT std::string IncludeTrailingPathDelimiter(std::string_view path);

// The part of `path` up to and including its last delimiter (and on Windows its last ":" too,
// so "C:readme.txt" gives "C:"); empty when it has neither.
QUILLON_RTL_EXPORT std::string ExtractFilePath(std::string_view path);

// The length of the folder part of `path` that ExtractFilePath gives.
QUILLON_RTL_EXPORT size_t FilePathLength(std::string_view path);

}  // namespace quillon::rtl
