// Entries that carry the attribute bits a search filters on, made as each system makes them:
// on POSIX a dot name is hidden and a FIFO counts as a system file; on Windows the bits are
// set with SetFileAttributesW.
#pragma once

#include <cstdint>
#include <string>

#include "support/temp_tree.h"

namespace quillon::test {

struct FlaggedEntry {
  std::string name;
  uint32_t attributes;  // the attribute word the system reports for it
};

struct FlaggedEntries {
  FlaggedEntry hidden_file;
  FlaggedEntry hidden_folder;
  FlaggedEntry system_file;
};

// Makes the three entries in the root of `tree`.
FlaggedEntries MakeFlaggedEntries(const TempTree& tree);

}  // namespace quillon::test
