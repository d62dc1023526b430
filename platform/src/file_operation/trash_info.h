// The text of a freedesktop trash entry (".trashinfo"), so that the desktop's file
// manager can list and restore what was trashed.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "quillon/platform_export.h"

namespace quillon::platform::fileop {

// The path as a URI path: every byte but the unreserved ones (letters, digits, "-._~")
// and "/" becomes "%XX" ("a b%c" -> "a%20b%25c"; "é" -> "%C3%A9").
QUILLON_PLATFORM_EXPORT std::string PercentEncodePath(std::string_view path);

// Undoes PercentEncodePath: each "%XX" becomes its byte; a "%" without two hex digits stays.
std::string PercentDecodePath(std::string_view text);

// What a ".trashinfo" text says: the decoded path and the deletion date as written; nothing
// when its [Trash Info] group lacks a Path, or the path holds a NUL or a "." or ".." step
// ("/home/u/../../etc/passwd", "../x"), which no trash writer records.
struct TrashInfo {
  std::string path;
  std::string deletion_date;
};
std::optional<TrashInfo> ParseTrashInfo(std::string_view text);

// "[Trash Info]\nPath=<encoded path>\nDeletionDate=YYYY-MM-DDThh:mm:ss\n" with the local
// time of `when`.
QUILLON_PLATFORM_EXPORT std::string TrashInfoText(std::string_view path, std::time_t when);

}  // namespace quillon::platform::fileop
