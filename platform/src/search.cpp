/*
 * Searches one folder for entries that match a mask and an attribute filter. FindFirst splits the
 * path, builds a SearchHandle and stores it in the record if something is found; FindNext carries
 * on from that handle and FindClose drops it. Inside the handle, a literal name is looked up
 * directly first, and the folder listing supplies the rest. ENOENT is the internal sign that
 * nothing is left.
 */
#include "quillon/platform/search.h"

#include <cerrno>

#include "quillon/platform/directory.h"
#include "quillon/platform/file_attributes.h"
#include "quillon/platform/wildcard.h"
#include "quillon/rtl/path_syntax.h"
#include "system_backend.h"

namespace quillon::platform {

namespace detail {

class SearchHandle {
 public:
  SearchHandle(std::string directory, std::string_view mask, uint32_t exclude)
      : directory_(std::move(directory)), mask_(mask), exclude_(exclude) {}

  // A mask without wildcards names one entry, which is looked up directly; entries whose
  // names differ from it only in letter case are listed after it.
  int First(const std::string& path, std::string_view name, TSearchRec& F) {
    if (mask_.IsLiteral() && !IsDotOrDotDot(name)) {
      EntryDetails details;
      if (CurrentFileSystem().DescribePath(path, details)) {
        // Where the lookup ignores letter case or matches short names, the entry's own name
        // is the one to report, and the listing must not report it again.
        exact_name_ = details.listed_name.empty() ? std::string(name) : std::move(details.listed_name);
        // An excluded entry falls through to the listing, where exact_name_ still keeps it from
        // being considered again.
        if ((details.attributes & exclude_) == 0) {
          Fill(exact_name_, details, F);
          return 0;
        }
      } else if (errno != ENOENT) {
        // Only a missing entry leads on to the listing; other errors end the search.
        return errno;
      }
    }
    return Next(F);
  }

  int Next(TSearchRec& F) {
    if (finished_) return ENOENT;
    // The folder is opened on first need, so a literal name found directly opens nothing until
    // FindNext.
    if (!reader_) {
      reader_ = CurrentFileSystem().OpenDirectory(directory_, /*followLink=*/true);
      if (!reader_) {
        finished_ = true;
        return errno;
      }
    }
    DirectoryEntry entry;
    while (reader_->Next(entry)) {
      // The listed attributes and the name are tested first, which spares a Describe call for
      // entries that cannot match.
      if ((entry.attributes & exclude_) != 0 || !mask_.Matches(entry.name)) continue;
      if (!exact_name_.empty() && entry.name == exact_name_) continue;
      EntryDetails details;
      if (!reader_->Describe(entry.name, details)) continue;  // gone since it was listed
      // Tested again, since the details may show an excluded attribute that the listing did not.
      if ((details.attributes & exclude_) != 0) continue;
      Fill(entry.name, details, F);
      return 0;
    }
    // Without this flag the next call would see no reader and list the folder from the start.
    finished_ = true;
    reader_.reset();
    return ENOENT;
  }

 private:
  static void Fill(std::string_view name, EntryDetails& details, TSearchRec& F) {
    F.Attr = static_cast<int32_t>(details.attributes);
    F.Name.assign(name);
    F.Size = static_cast<int64_t>(details.size);
    WIN32_FIND_DATA& data = F.FindData;
    data.dwFileAttributes = details.attributes;
    data.ftCreationTime = details.creation_time;
    data.ftLastAccessTime = details.lastAccessTime;
    data.ftLastWriteTime = details.lastWriteTime;
    // The size is split in two halves: 5 GiB, 0x140000000, gives high 1 and low 0x40000000.
    data.nFileSizeHigh = static_cast<uint32_t>(details.size >> 32);
    data.nFileSizeLow = static_cast<uint32_t>(details.size);
    data.cFileName.assign(name);
    data.cAlternateFileName = std::move(details.alternate_name);
  }

  std::string directory_;
  WildcardMask mask_;
  uint32_t exclude_;
  std::string exact_name_;
  std::unique_ptr<DirectoryReader> reader_;
  bool finished_ = false;
};

}  // namespace detail

// Defaulted here, where SearchHandle is complete, as destroying an owned handle needs the full
// type.
TSearchRec::TSearchRec() = default;
TSearchRec::~TSearchRec() = default;
TSearchRec::TSearchRec(TSearchRec&&) noexcept = default;
TSearchRec& TSearchRec::operator=(TSearchRec&&) noexcept = default;

int FindFirst(const std::string& Path, int32_t Attr, TSearchRec& F) {
  // Ends any earlier search in the record, so a failure below leaves no old handle for FindNext.
  FindClose(F);
  constexpr uint32_t kSpecial =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_VOLUME_LABEL | FILE_ATTRIBUTE_DIRECTORY;
  // Special kinds are left out unless asked for: Attr 0 excludes all four, while other attributes,
  // such as read-only, exclude nothing.
  const uint32_t exclude = ~static_cast<uint32_t>(Attr) & kSpecial;
  F.ExcludeAttr = static_cast<int32_t>(exclude);
  if (Path.find('\0') != std::string::npos) return kSearchInvalidPathError;
  // The folder part ends in the last delimiter (on Windows, or in a drive's ":").
  const size_t folder_length = rtl::FilePathLength(Path);
  const std::string_view name = std::string_view(Path).substr(folder_length);
  if (name.empty()) return ENOENT;
  std::string directory = folder_length == 0 ? "." : Path.substr(0, folder_length);
  auto handle = std::make_unique<detail::SearchHandle>(std::move(directory), name, exclude);
  const int result = handle->First(Path, name, F);
  if (result == 0) F.FindHandle = std::move(handle);
  return result;
}

int FindNext(TSearchRec& F) {
  const int result = F.FindHandle ? F.FindHandle->Next(F) : ENOENT;
  // Also the answer when no search is open; FindFirst, by contrast, returns ENOENT as it is.
  return result == ENOENT ? kSearchEndError : result;
}

void FindClose(TSearchRec& F) {
  F.FindHandle.reset();
}

}  // namespace quillon::platform
