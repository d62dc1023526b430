// The text of a freedesktop trash entry (".trashinfo"), so that the desktop's file
// manager can list and restore what was trashed.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace quillon::platform::fileop {

// The path as a URI path: every byte but the unreserved ones (letters, digits, "-._~")
// and "/" becomes "%XX" ("a b%c" -> "a%20b%25c"; "é" -> "%C3%A9").
std::string PercentEncodePath(std::string_view path);

// "[Trash Info]\nPath=<encoded path>\nDeletionDate=YYYY-MM-DDThh:mm:ss\n" with the local
// time of `when`.
std::string TrashInfoText(std::string_view path, std::time_t when);

}  // namespace quillon::platform::fileop
