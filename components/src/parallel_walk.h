// The finder's walk on several threads, with the sequential walk's results in its exact
// order.
//
// The tree is cut into units: a unit is either one directory, listed alone, whose
// subdirectories become units of their own ("split"), or a whole subtree, walked by one
// TreeWalk ("whole"). Worker threads take waiting units, earliest in the walk's order
// first, and buffer what they accept; the calling thread hands the buffers to the sink in
// the sequential order: a unit's entries, then its subunits', depth first. When the unit it
// needs next is still waiting, the calling thread walks it itself, straight into the sink,
// so it never waits on work nobody does. A unit whose buffer is full makes its worker wait
// until the calling thread has taken from it: with a slow consumer, memory stays at a few
// thousand entries per thread. Directories are opened relative to their parent's
// descriptor and checked against the loop guard as in the sequential walk, and the first
// error (a date outside the years 1 to 9999) ends the walk after the entries before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tree_walk.h"

namespace quillon::detail {

class ParallelWalk {
 public:
  ParallelWalk(uint32_t attrMask, std::string_view mask, bool examine, TreeWalk::Sink& sink);

  // Walks below `start` on up to `threads` threads (the calling one included), handing the
  // sink what TreeWalk::Run would, in its order. False when the sink stopped the walk.
  bool Run(const std::string& start, unsigned threads);

  // The threads worth using: the usable processors, or one where the services in use are
  // test doubles (a fake file system, injected system calls), which see calls in order.
  static unsigned ThreadsFor();

 private:
  uint32_t attrMask_;
  std::string mask_;
  bool examine_;
  TreeWalk::Sink& sink_;
};

}  // namespace quillon::detail
