// Entries that carry the attribute bits a search filters on, made as each system makes them:
// on POSIX a dot name is hidden and a FIFO counts as a system file; on Windows the bits are
// set with SetFileAttributesW.
#pragma once

#include <cstdint>
#include <string>

#include "support/temp_tree.h"

namespace quillon::test {

struct SpecialEntry {
  std::string name;
  uint32_t attributes;  // the attribute word the system reports for it
};

struct SpecialEntries {
  SpecialEntry hidden_file;
  SpecialEntry hidden_folder;
  SpecialEntry system_file;
};

// Makes the three entries in the root of `tree`.
SpecialEntries MakeSpecialEntries(const TempTree& tree);

}  // namespace quillon::test
