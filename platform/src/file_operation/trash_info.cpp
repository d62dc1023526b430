/*
 * Writes and reads the text of a trash entry's info. TrashInfoText encodes the path and formats
 * the date; ParseTrashInfo goes the other way, decoding the path first and only then checking its
 * steps. Since "%" is itself encoded, any path comes back byte for byte.
 */
#include "trash_info.h"

#include "quillon/platform/file_system_calls.h"

#include <algorithm>
#include <cstdio>

namespace quillon::platform::fileop {

std::string PercentEncodePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(path.size());
  for (const char c : path) {
    // Where char is signed, a byte such as 0xC3 would be negative and its shift would index
    // outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~' || byte == '/';
    if (plain) {
      result += c;
    } else {
      result += '%';
      result += kHex[byte >> 4];
      result += kHex[byte & 0x0F];
    }
  }
  return result;
}

std::string PercentDecodePath(std::string_view text) {
  const auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a final "%4" stays as written. "%41" gives 4 * 16 +
    // 1 = 65, "A". Decoded output is not scanned again: "%2541" becomes "%41".
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      result += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      result += text[i];
    }
  }
  return result;
}

namespace {

// No writer records a path with a NUL or a "." or ".." step: such an entry was made by hand
// to lead a restore somewhere else than where its item came from.
bool IsPlainPath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return false;
  for (std::size_t start = 0; start <= path.size();) {
    // Without the cap at size(), a last step with no slash after it would make end + 1 wrap to 0
    // and the loop start over. Only whole steps are compared, so "a..b" passes.
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view step = path.substr(start, end - start);
    if (step == "." || step == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::optional<TrashInfo> ParseTrashInfo(std::string_view text) {
  TrashInfo info;
  bool in_group = false;
  bool has_path = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The line is cut off before any of the checks below, so each "continue" still moves forward
    // and the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      in_group = line == "[Trash Info]";
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!in_group || eq == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    // The first Path wins, even an empty one, which then fails the final check. For DeletionDate
    // the first non-empty value wins, and a missing one is accepted.
    if (key == "Path" && !has_path) {
      info.path = PercentDecodePath(value);
      has_path = true;
    } else if (key == "DeletionDate" && info.deletion_date.empty()) {
      info.deletion_date = std::string(value);
    }
  }
  // The check sees the decoded path, so ".." written as "%2E%2E" is caught too.
  if (!has_path || info.path.empty() || !IsPlainPath(info.path)) return std::nullopt;
  return info;
}

std::string TrashInfoText(std::string_view path, std::time_t when) {
  struct tm local {};
  CurrentFileSystemCalls().LocalTime(&when, &local);
  // Six 32-bit numbers of up to 11 characters, five separators and the NUL need at most 72 bytes.
  char date[96];
  std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string text = "[Trash Info]\nPath=";
  text += PercentEncodePath(path);
  text += "\nDeletionDate=";
  text += date;
  text += '\n';
  return text;
}

}  // namespace quillon::platform::fileop
