/*
 * Makes each entry as an ordinary file or folder first, then sets its attribute word, and returns
 * the same words it has set.
 */
#include "support/flagged_entries.h"

#include <stdexcept>

#include "support/win32_calls.h"

namespace quillon::test {
namespace {

// Throws when the system refuses, so no test goes on with entries that lack their bits.
void Set(const std::string& path, uint32_t attributes) {
  if (!SetAttributes(path, attributes))
    throw std::runtime_error("SetFileAttributesW " + path + ": system error " + std::to_string(LastError()));
}

}  // namespace

FlaggedEntries MakeFlaggedEntries(const TempTree& tree) {
  Set(tree.WriteFile("hidden.txt"), kHidden | kArchive);
  Set(tree.MakeDir("hiddendir"), kHidden | kDirectory);
  Set(tree.WriteFile("system.txt"), kSystem | kArchive);
  return {{"hidden.txt", kHidden | kArchive},
          {"hiddendir", kHidden | kDirectory},
          {"system.txt", kSystem | kArchive}};
}

}  // namespace quillon::test
