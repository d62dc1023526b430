// The framework's directory search: FindFirst, FindNext and FindClose over the file system
// in use (directory.h), with the record they fill.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "quillon/platform/file_attributes.h"
#include "quillon/platform/file_time.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

// The framework's attribute filter bits: the attribute word's own.
inline constexpr int32_t faReadOnly = FILE_ATTRIBUTE_READONLY;
inline constexpr int32_t faHidden = FILE_ATTRIBUTE_HIDDEN;
inline constexpr int32_t faSysFile = FILE_ATTRIBUTE_SYSTEM;
inline constexpr int32_t faVolumeID = FILE_ATTRIBUTE_VOLUME_LABEL;
inline constexpr int32_t faDirectory = FILE_ATTRIBUTE_DIRECTORY;
inline constexpr int32_t faArchive = FILE_ATTRIBUTE_ARCHIVE;
inline constexpr int32_t faAnyFile = faReadOnly | faHidden | faSysFile | faVolumeID | faDirectory | faArchive;

// What the platform's search reports for one entry.
struct QUILLON_PLATFORM_EXPORT WIN32_FIND_DATA {
  uint32_t dwFileAttributes = 0;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  uint32_t nFileSizeHigh = 0;
  uint32_t nFileSizeLow = 0;
  std::string cFileName;           // the long name
  std::string cAlternateFileName;  // the short name; empty when there is none
};

namespace detail {
class SearchHandle;
}

// One running search and its current entry. Movable, not copyable; destroying it ends the
// search as FindClose does.
struct QUILLON_PLATFORM_EXPORT TSearchRec {
  int64_t Size = 0;         // the entry's size in bytes (0 for a directory)
  int32_t Attr = 0;         // the entry's attribute word
  std::string Name;         // the entry's name
  int32_t ExcludeAttr = 0;  // the bits among 0x02, 0x04, 0x08, 0x10 that the search skips
  WIN32_FIND_DATA FindData;
  std::unique_ptr<detail::SearchHandle> FindHandle;  // null when no search is open

  TSearchRec();
  ~TSearchRec();
  TSearchRec(TSearchRec&&) noexcept;
  TSearchRec& operator=(TSearchRec&&) noexcept;
};

// Starts a search of the directory that `Path` names up to its last delimiter (rtl::
// ExtractFilePath: "/", on Windows also "\" and a drive's ":"; the current one when
// there is none), for the entries whose names match the wildcard mask after it (wildcard.h).
// Entries that carry any of the bits 0x02, 0x04, 0x08 or 0x10 that `Attr` lacks are skipped.
// Fills `F` with the first remaining entry and returns 0; otherwise returns the system's code
// as its own search would (errno values on POSIX, Win32 error codes on Windows): that of the
// directory when it cannot be read, ENOENT (ERROR_FILE_NOT_FOUND) when nothing matches (a path
// that ends in a delimiter names no entry), EINVAL (ERROR_INVALID_NAME) for a path holding a
// NUL. A search that `F` held before is ended first.
QUILLON_PLATFORM_EXPORT int FindFirst(const std::string& Path, int32_t Attr, TSearchRec& F);

// Fills `F` with the next matching entry and returns 0, or at the end (and for a record that
// holds no search) ENOENT on POSIX, ERROR_NO_MORE_FILES on Windows.
QUILLON_PLATFORM_EXPORT int FindNext(TSearchRec& F);

// Ends the search; does nothing for a record whose FindFirst failed or that holds none.
QUILLON_PLATFORM_EXPORT void FindClose(TSearchRec& F);

}  // namespace quillon::platform
