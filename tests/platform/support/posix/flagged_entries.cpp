/*
 * Makes the three entries on disk and returns fixed attribute words, not ones read back.
 */
#include "support/flagged_entries.h"

namespace quillon::test {

FlaggedEntries MakeFlaggedEntries(const TempTree& tree) {
  tree.WriteFile(".hidden");
  tree.MakeDir(".hiddendir");
  tree.Fifo("fifo");
  return {{".hidden", 0x22}, {".hiddendir", 0x12}, {"fifo", 0x04}};
}

}  // namespace quillon::test
