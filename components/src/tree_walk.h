// The walk behind TFindFiles::Execute and TFindFiles::Walk: each directory is listed once,
// and only the entries that the mask and the filter may accept are examined.
//
// Descriptors: a directory is opened relative to its parent's descriptor (never by a path
// joined from names, so no link swapped in on the way is followed and no depth is too
// deep), and at most kMaxOpenDirectories stay open however deep the tree. When a parent's
// descriptor was given up, the walk opens it again component by component from the nearest
// ancestor it still holds, not following a link at any step, and checks that each is the
// directory it was (device and inode); a directory that changed is skipped with all that
// lay below it. The same rule serves when the process runs out of descriptors: the walk
// gives up what it holds and tries once more. This follows bfs's walker, which keeps a
// bounded cache of directory descriptors and reopens from the nearest cached ancestor.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "local_date_converter.h"
#include "quillon/found_file.h"
#include "quillon/platform/directory.h"
#include "quillon/platform/wildcard.h"

namespace quillon::detail {

class TreeWalk {
 public:
  // Where the accepted entries go, one at a time, in the walk's order.
  class Sink {
   public:
    virtual ~Sink() = default;
    // The record that the walk fills next (one kept from the last entry, or a fresh one).
    virtual TFoundFile& NextRecord() = 0;
    // `path` is the entry's full path, which ends in `name`; `record` is the one NextRecord
    // gave, filled, or null in a walk that does not examine. False stops the walk at once.
    virtual bool Accept(std::string_view path, std::string_view name, TFoundFile* record) = 0;
    // True for a sink that keeps each record's path apart from the record: the parallel
    // walk's workers then copy it and hand the copies to AcceptBlock with the records.
    virtual bool KeepsPaths() const { return false; }
    // True for a sink that keeps all it is given until the walk is over (Execute's): what
    // the parallel walk's workers buffer for it is then what it keeps, so they are held to no
    // budget.
    virtual bool KeepsEverything() const { return false; }
    // Takes `count` records filled elsewhere (the parallel walk's buffers), those of `block`
    // from `first` on, with a copy of each one's path for a sink that keeps paths, which it
    // may move from. By default each record is accepted as it stands (a sink that keeps what
    // Accept gives must copy it then).
    virtual bool AcceptBlock(const std::shared_ptr<FoundFileBlock>& block, size_t first, size_t count,
                             std::vector<std::string>& paths);
    // Asked before each directory is listed: true ends the walk as a false Accept does.
    virtual bool Stopped() const { return false; }
  };

  // Takes over part of a walk that other threads are short of work for (the parallel walk's
  // units).
  class Donor {
   public:
    virtual ~Donor() = default;
    enum class Give { kNothing, kShallowest, kEverything };
    // Asked before each subdirectory is entered, so it must be cheap: what the walk should
    // give away now. kShallowest: the subdirectories still to enter at its shallowest level
    // that has any (the ones that come last), but for the one it enters next when that is
    // the deepest level; kEverything: all it has yet to enter, which ends it.
    virtual Give Wants() = 0;
    // Takes the subdirectories `names` of `parent` (its path `prefix`, ending in "/";
    // `ancestors` the identities of the directories above them, `parent` included) to be
    // walked elsewhere. Everything this walk hands out from here on comes before them in the
    // walk's order, and of what it gives away, what it gives later comes before what it gave
    // earlier.
    virtual void Take(const std::shared_ptr<platform::DirectoryReader>& parent, const std::string& prefix,
                      std::vector<std::string> names, std::vector<platform::DirectoryId> ancestors) = 0;
  };

  // How many directory descriptors the walk keeps open at most.
  static constexpr size_t kMaxOpenDirectories = 128;

  // `examine`: whether each accepted entry is examined for its record; without, the listing
  // alone decides, since it tells every attribute but read-only, which the filter always
  // admits.
  // `maxOpen`: the directory descriptors it holds at most (at least 2).
  // `dates`: the date converter to use, whose remembered time-zone offsets outlive this walk
  // (the parallel walk keeps one per thread across the folders it walks); null for its own.
  TreeWalk(uint32_t attr_mask, std::string_view mask, bool examine, Sink& sink,
           size_t max_open = kMaxOpenDirectories, LocalDateConverter* dates = nullptr);

  // Walks the tree below `start`: a directory's accepted entries first, then each of its
  // subdirectories (not hidden, not system) in listing order, depth first. An explicit stack
  // instead of recursion, so no depth can exhaust the thread's stack; a directory already on
  // the way down (reached again through a bind mount) is not entered again. Conversion
  // errors of a time stamp pass through. False when the sink stopped the walk.
  bool Run(const std::string& start);

  // Walks below a directory open already, as Run does below its start: `prefix` is its path
  // ending in "/", `ancestors` the identities of the directories above it (the loop guard's).
  // With a `donor`, what the walk has yet to enter goes to it as it asks.
  bool RunFrom(std::unique_ptr<platform::DirectoryReader> reader, std::string prefix,
               std::vector<platform::DirectoryId> ancestors, Donor* donor = nullptr);

  // Lists one directory (its path `prefix`, ending in "/") as Run lists each: hands out its
  // accepted entries and gives the subdirectories to enter. False when the sink stopped.
  // With `deferred`, an examining walk examines the first `examined_here` accepted entries
  // and leaves the names of the others, in listing order, in `deferred` (for Examine).
  bool ListOne(platform::DirectoryReader& reader, const std::string& prefix,
               std::vector<std::string>& subdirectories, std::vector<std::string>* deferred = nullptr,
               size_t examined_here = 0);

  // Examines the accepted entries `names` of the directory `reader` (its path `prefix`) and
  // hands out those the filter passes, as ListOne would have. False when the sink stopped.
  bool Examine(platform::DirectoryReader& reader, const std::string& prefix,
               const std::vector<std::string>& names);

 private:
  struct Frame {
    std::shared_ptr<platform::DirectoryReader> reader;  // null once given up; shared with a donor
    std::optional<platform::DirectoryId> id;            // asked for when needed, kept when given up
    std::string name;                                   // below the parent; empty for the start
    size_t prefix_length = 0;                 // of path_ while this directory's children are entered
    std::vector<std::string> subdirectories;  // to enter, in listing order
    size_t next = 0;
  };

  // Lists `reader`, handing out its accepted entries; false when the sink stopped the walk.
  bool List(platform::DirectoryReader& reader, std::vector<std::string>& subdirectories,
            std::vector<std::string>* deferred = nullptr, size_t examined_here = 0);
  // Examines the accepted entry `name` of `reader`, the directory path_ names, and hands it
  // out when the filter passes its full attribute word; false when the sink stopped.
  bool ExamineEntry(platform::DirectoryReader& reader, std::string_view name);
  bool Push(std::unique_ptr<platform::DirectoryReader> reader, std::string_view name);
  bool IsAncestor(platform::DirectoryId id);
  // Gives the donor what it asks for, as far as the levels that must come first still hold
  // their descriptors; false when one of them stopped it.
  bool Donate(Donor& donor, Donor::Give give);
  // The top directory's reader, opened again when it was given up; null when it cannot be
  // or is not the directory it was (then the frames that changed are marked done).
  platform::DirectoryReader* TopReader();
  // Opens `name` below the frame `parent`, which stays held; out of descriptors, and with
  // `give_up`, it gives up those of the frames above and tries once more.
  std::unique_ptr<platform::DirectoryReader> OpenChild(size_t parent, std::string_view name,
                                                       bool give_up = true);
  // Makes `reader` the frame's and keeps the number held within bounds.
  void Hold(size_t index, std::unique_ptr<platform::DirectoryReader> reader);
  // Gives up descriptors of frames below `below`, nearest the start first (which is always
  // kept), until no more than `keep` are held.
  void GiveUp(size_t keep, size_t below);

  platform::FileSystem& file_system_;
  uint32_t attr_mask_;
  platform::WildcardMask mask_;
  bool examine_;
  Sink& sink_;
  size_t max_open_;
  LocalDateConverter own_dates_;
  LocalDateConverter& to_date_;  // own_dates_ or the one given
  std::string path_;             // the directory being listed, ending in "/"
  std::vector<Frame> stack_;
  std::vector<platform::DirectoryId> outer_ancestors_;  // above the directory RunFrom began in
  size_t held_ = 0;                                     // frames whose reader is open
  size_t lowest_maybe_held_ = 1;                        // no frame in 1 .. this - 1 holds a reader
};

}  // namespace quillon::detail
