/*
 * Splits, joins and shortens path text by bytes alone. BaseName and DirName both strip trailing
 * slashes first, so they agree on where the last part begins. NumberedName and ShortenedName share
 * InsertedName, which shortens the stem through CutName so that no UTF-8 character is split.
 */
#include "paths.h"

#include <string>

#include "quillon/platform/wildcard.h"

namespace quillon::platform::fileop {

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string result(dir);
  if (result.empty() || result.back() != '/') result += '/';
  result += name;
  return result;
}

std::string StripTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

std::string BaseName(std::string_view path) {
  const std::string stripped = StripTrailingSlashes(path);
  // Without this, the part after the only slash would be empty.
  if (stripped == "/") return stripped;
  const auto slash = stripped.rfind('/');
  return slash == std::string::npos ? stripped : stripped.substr(slash + 1);
}

std::string DirName(std::string_view path) {
  const std::string stripped = StripTrailingSlashes(path);
  const auto slash = stripped.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  // "a//b" leaves "a/" here, hence the second strip.
  return StripTrailingSlashes(stripped.substr(0, slash));
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  return MatchesMask(name, pattern);
}

namespace {

// `name` with `inserted` before its extension, within `max_size` bytes where it can be.
std::string InsertedName(std::string_view name, std::string_view inserted, bool is_folder,
                         std::size_t max_size) {
  std::string_view stem = name;
  std::string_view ext;
  if (!is_folder) {
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
      stem = name.substr(0, dot);
      ext = name.substr(dot);
    }
  }
  // The second test keeps the subtraction below from wrapping; when the insertion alone fills the
  // limit, the name stays uncut.
  if (stem.size() + inserted.size() + ext.size() > max_size && inserted.size() < max_size) {
    if (inserted.size() + ext.size() >= max_size) stem = name, ext = {};
    // "name.txt" with " (12)" in 11 bytes: 11 - 5 - 4 leaves 2 for the stem, so "na (12).txt". In
    // 9 bytes the extension has no room, and "name (12)" results.
    stem = CutName(stem, max_size - inserted.size() - ext.size());
  }
  std::string result(stem);
  result += inserted;
  result += ext;
  return result;
}

}  // namespace

std::string NumberedName(std::string_view name, unsigned n, bool is_folder, std::size_t max_size) {
  return InsertedName(name, " (" + std::to_string(n) + ')', is_folder, max_size);
}

std::string ShortenedName(std::string_view name, bool is_folder, std::size_t max_size) {
  return InsertedName(name, {}, is_folder, max_size);
}

std::string_view CutName(std::string_view name, std::size_t max_size) {
  if (name.size() <= max_size) return name;
  // The byte at `size` is the first one left out; while it continues a character, the cut moves
  // back. "aé" in 2 bytes becomes "a".
  std::size_t size = max_size;
  while (size > 0 && (static_cast<unsigned char>(name[size]) & 0xC0u) == 0x80u) --size;
  return name.substr(0, size);
}

}  // namespace quillon::platform::fileop
