// The finder's walk on several threads, with the sequential walk's results in its exact
// order.
//
// The tree is cut into units: a unit is either one directory, listed alone, whose
// subdirectories become units of their own ("split"), or a whole subtree, walked by one
// TreeWalk ("whole"); a split directory with many entries to examine leaves all but the
// first few hundred to parts, units of their own that come before its subdirectories. A
// whole unit gives away, as subunits, the subdirectories it has yet to enter at its
// shallowest level whenever few units are waiting, and all it has yet to enter when the
// units ahead hold half their budget and it is not the one handed out: units stay as large
// as the workers' want of work allows, so that the walk's lock is taken about once per unit
// rather than once per folder, and none is left large at the end. Worker threads take
// waiting units, earliest in the walk's order first, and buffer what they accept; the
// calling thread hands the buffers to the sink in the sequential order: a unit's entries,
// then its subunits', depth first. When the unit it needs next is still waiting, the calling
// thread lists it itself, straight into the sink, so it never waits on work nobody does. A
// unit whose buffer is full makes its worker wait until the calling thread has taken from
// it, and so do the units ahead of the one handed out once they hold their budget together,
// and workers take no further unit once a few per thread wait to be handed out: with a slow
// consumer or a fast tree, what the walk holds stays at a few thousand entries per thread,
// whatever the tree. The unit being handed out is never held back, so the walk always moves.
// A sink that keeps everything it is given (Execute's) holds the workers to none of these
// limits, and its calling thread walks waiting units while the one it hands out has nothing
// for it yet. Directories are opened relative to their parent's descriptor and checked
// against the loop guard as in the sequential walk, and the first error (a date outside the
// years 1 to 9999) ends the walk after the entries before it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quillon/components_export.h"
#include "tree_walk.h"

namespace quillon::detail {

class QUILLON_COMPONENTS_EXPORT ParallelWalk {
 public:
  ParallelWalk(uint32_t attr_mask, std::string_view mask, bool examine, TreeWalk::Sink& sink);

  // Walks below `start` on up to `threads` threads (the calling one included), handing the
  // sink what TreeWalk::Run would, in its order. False when the sink stopped the walk. Where
  // the process may open too few more directories for that many threads (its descriptor
  // limit), it uses fewer, down to the sequential walk. With
  // `alone_for`, the calling thread walks alone for that long before the workers start, and
  // a walk done by then starts none.
  bool Run(const std::string& start, unsigned threads,
           std::chrono::microseconds alone_for = std::chrono::microseconds{0});

  // How long a walk whose thread count the finder chose goes alone: about what starting and
  // ending the workers costs, so that a small tree costs no thread.
  static constexpr std::chrono::microseconds kAloneFor{1000};

  // The threads worth using: the usable processors, or one where the services in use are
  // test doubles (a fake file system, injected system calls), which see calls in order.
  static unsigned ThreadsFor();

  // The most accepted entries a walk on `threads` threads holds in the units ahead of the one
  // it hands out (which holds a few thousand more at most).
  static size_t BudgetAhead(unsigned threads);

  // For tests: sees, under the walk's lock, what the walk holds for the sink.
  class Probe {
   public:
    virtual ~Probe() = default;
    // The entries held ahead of the unit handed out, each time more are buffered.
    virtual void Held(size_t entries) = 0;
    // A worker begins to wait because the units ahead hold their budget.
    virtual void WorkerWaits() = 0;
    // The budget per thread to use instead of the usual one; 0 keeps it. At least 512, so
    // that a worker's batch fits in half of it.
    virtual size_t BufferedPerThread() const { return 0; }
    // What the units walked whole give away before each subdirectory they enter, in place of
    // what the workers' want of units asks; with a choice, no unit but the start is listed
    // alone, so that the walk's order is tested where it is hardest to keep.
    enum class Giving { kAsNeeded, kShallowest, kEverything };
    virtual Giving Gives() const { return Giving::kAsNeeded; }
  };
  // Null, the default, watches nothing.
  static void SetProbe(Probe* probe);

 private:
  uint32_t attr_mask_;
  std::string mask_;
  bool examine_;
  TreeWalk::Sink& sink_;
};

}  // namespace quillon::detail
