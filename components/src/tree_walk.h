// The walk behind TFindFiles::Execute: each directory is listed once, and only the entries
// that the mask and the filter may accept are examined.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "local_date_converter.h"
#include "quillon/found_file.h"
#include "quillon/platform/directory.h"
#include "quillon/platform/wildcard.h"
#include "quillon/rtl/strings.h"

namespace quillon::detail {

class TreeWalk {
 public:
  // Appends every accepted entry to `names` (its path) and `files` (its record).
  TreeWalk(uint32_t attrMask, std::string_view mask, rtl::TStringList& names, TFoundFileList& files);

  // Walks the tree below `start`: a directory's accepted entries first, then each of its
  // subdirectories (not hidden, not system) in listing order, depth first. An explicit stack
  // instead of recursion, so no depth can exhaust the thread's stack; a directory already on
  // the way down (reached again through a bind mount) is not entered again. Conversion
  // errors of a time stamp pass through.
  void Run(const std::string& start);

 private:
  struct Frame {
    std::unique_ptr<platform::DirectoryReader> reader;  // kept open to open children relative to it
    std::optional<platform::DirectoryId> id;            // asked for only where a mount may lead back
    size_t prefixLength = 0;                  // of path_ while this directory's children are entered
    std::vector<std::string> subdirectories;  // to enter, in listing order
    size_t next = 0;
  };

  bool IsAncestor(platform::DirectoryId id);
  void List(platform::DirectoryReader& reader, std::vector<std::string>& subdirectories);
  void Record(std::string_view name, platform::EntryDetails& details);
  std::unique_ptr<platform::DirectoryReader> OpenChild(Frame& parent, std::string_view name);
  void Push(std::unique_ptr<platform::DirectoryReader> reader);

  platform::FileSystem& fileSystem_;
  uint32_t attrMask_;
  platform::WildcardMask mask_;
  rtl::TStringList& names_;
  TFoundFileList& files_;
  LocalDateConverter toDate_;
  std::string path_;  // the directory being listed, ending in "/"
  std::vector<Frame> stack_;
};

}  // namespace quillon::detail
