// Path text helpers of the file-operation engine. Paths are byte strings with "/" as the
// only delimiter; nothing here touches the file system.
#pragma once

#include <string>
#include <string_view>

#include "quillon/platform_export.h"

namespace quillon::platform::fileop {

// "dir" + "name" -> "dir/name" ("/" + "x" -> "/x").
QUILLON_PLATFORM_EXPORT std::string JoinPath(std::string_view dir, std::string_view name);
// The last part: "a/b" -> "b", "b" -> "b", "/" -> "/".
QUILLON_PLATFORM_EXPORT std::string BaseName(std::string_view path);
// All before the last part: "a/b" -> "a", "b" -> ".", "/b" -> "/".
QUILLON_PLATFORM_EXPORT std::string DirName(std::string_view path);
// "a/b//" -> "a/b"; "/" and "//" stay "/".
std::string StripTrailingSlashes(std::string_view path);
// Whether `name` holds "*" or "?".
QUILLON_PLATFORM_EXPORT bool HasWildcard(std::string_view name);
// Wildcard match of one name, by the rules of wildcard.h.
QUILLON_PLATFORM_EXPORT bool WildcardMatch(std::string_view pattern, std::string_view name);
// "name.ext" -> "name (n).ext"; a leading dot does not start an extension, and a folder
// never has one. Past `max_size` bytes the stem is cut short, so that every number still gives
// a name of its own ("name" cut to "na (12)"); where the extension leaves no room, the name is
// numbered as a folder's.
QUILLON_PLATFORM_EXPORT std::string NumberedName(std::string_view name, unsigned n, bool is_folder,
                                                 std::size_t max_size = std::string_view::npos);
// `name` cut to `max_size` bytes as NumberedName cuts it, without a number.
QUILLON_PLATFORM_EXPORT std::string ShortenedName(std::string_view name, bool is_folder,
                                                  std::size_t max_size);
// The first `max_size` bytes of `name` or fewer, cut before a UTF-8 character rather than
// inside it.
QUILLON_PLATFORM_EXPORT std::string_view CutName(std::string_view name, std::size_t max_size);

}  // namespace quillon::platform::fileop
