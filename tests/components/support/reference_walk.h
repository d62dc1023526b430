// The finder's algorithm written out literally over FindFirst and FindNext: a file pass with
// the mask and the subset accept test, then a directory pass that recurses depth first. The
// finder's own walk must give the very same paths and attribute words in the same order.
// (It has no loop guard: use it on trees that do not lead back into themselves.)
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quillon/platform/search.h"

namespace quillon::test {

using FoundEntries = std::vector<std::pair<std::string, uint32_t>>;  // path, attribute word

inline void ReferenceFind(const std::string& path, const std::string& mask, int32_t attr_mask,
                          FoundEntries& out) {
  using namespace platform;
  const std::string prefix = !path.empty() && path.back() == '/' ? path : path + "/";
  TSearchRec files;
  for (int rc = FindFirst(prefix + mask, attr_mask, files); rc == 0; rc = FindNext(files))
    if ((files.Attr & attr_mask) == files.Attr) out.emplace_back(prefix + files.Name, files.Attr);
  TSearchRec dirs;
  for (int rc = FindFirst(prefix + "*.*", faDirectory, dirs); rc == 0; rc = FindNext(dirs))
    if ((dirs.Attr & faDirectory) != 0 && dirs.Name != "." && dirs.Name != "..")
      ReferenceFind(prefix + dirs.Name, mask, attr_mask, out);
  FindClose(dirs);
  FindClose(files);
}

}  // namespace quillon::test
