#include "parallel_walk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "quillon/platform/directory.h"
#include "quillon/platform/worker_threads.h"
#include "quillon/rtl/path_syntax.h"

namespace quillon::detail {

using platform::DirectoryId;
using platform::DirectoryReader;

namespace {

// Entries a worker hands over at a time, and entries a unit may hold before its worker
// waits for the calling thread to take them.
constexpr size_t kBatch = 256;
constexpr size_t kBatchText = 64 * 1024;
constexpr size_t kUnitCapacity = 4096;
// Per thread: the entries all units ahead of the one being handed out may hold together, and
// the units workers may have taken ahead of it. With a slow consumer (or a fast tree) the
// workers wait here, so what the walk holds does not grow with the tree.
constexpr size_t kBufferedPerThread = 8192;
constexpr size_t kUnitsAheadPerThread = 64;

std::atomic<ParallelWalk::Probe*> probe{nullptr};

size_t BudgetPerThread() {
  const ParallelWalk::Probe* watcher = probe.load();
  return watcher != nullptr && watcher->BufferedPerThread() != 0 ? watcher->BufferedPerThread()
                                                                 : kBufferedPerThread;
}
// A directory listed alone examines this many of its accepted entries while it lists them,
// and leaves the others to units of this many each, which any thread may take: a directory of
// many thousand files is not examined on one thread while the others wait.
constexpr size_t kExaminedWhileListing = 256;
constexpr size_t kExaminedPerUnit = 512;
// Below this depth a unit is always walked whole, so the units never nest too deep.
constexpr size_t kMaxSplitDepth = 48;
// The directories each thread may need open, and the fewest a whole unit holds: a walk that
// cannot count on that many per thread uses fewer threads, down to the sequential walk, which
// gives up and reopens its own descriptors when the process runs short.
constexpr size_t kOpenablePerThread = 32;
constexpr size_t kMinOpenPerUnit = 8;

// Entries a worker accepted, handed over together. The paths of a walk that does not examine
// share one text, so an entry costs no allocation of its own; a walk that examines hands over
// its records, made in blocks that each worker fills from unit to unit, and, for a sink that
// keeps paths, a copy of each path made here, where the record is still in the worker's
// cache, rather than on the calling thread, which all entries pass.
//
// Its lists start small: most folders give a few entries, and whatever a batch holds is freed
// on the calling thread, while growing it costs only the worker.
struct Batch {
  struct Path {
    uint32_t end;      // in `text`; the path begins where the one before it ends
    uint32_t name_at;  // where its last component begins
  };
  std::string text;
  std::vector<Path> paths;
  std::shared_ptr<FoundFileBlock> block;  // holds its records from `first` on
  size_t first = 0;
  size_t records = 0;
  std::vector<std::string> kept_paths;  // one per record, for a sink that keeps paths

  size_t Size() const { return paths.size() + records; }
};

struct Unit;

// A split unit's subunits, in listing order, made together: one allocation per folder
// listed, freed by the calling thread once the folder is handed out.
struct Subunits {
  std::unique_ptr<Unit[]> units;
  size_t count = 0;
};

struct Unit {
  enum class State { kWaiting, kTaken, kMine };

  std::shared_ptr<DirectoryReader> parent;  // to open it from; null for the start
  std::unique_ptr<DirectoryReader> reader;  // the start's, open already
  // For a part of a large directory's entries, examined apart from its listing: their names
  // in `parent`, whose path `prefix` is. Such a unit has no subunits.
  std::vector<std::string> examine;
  std::string name;
  std::string prefix;  // its path, ending in a delimiter
  // The identities of the directories above it, shared by siblings (none for a part).
  std::shared_ptr<const std::vector<DirectoryId>> ancestors;
  size_t depth = 0;
  // Its place in the walk's order: the index of each unit on the way down from the start.
  std::vector<uint32_t> order;
  // What it was walked from is no longer needed once it is: given up by the thread that
  // walked it, whose heap most of it came from, not by the calling thread, which all units
  // pass.
  void Walked() {
    parent.reset();
    std::vector<std::string>().swap(examine);
    std::string().swap(name);
    std::string().swap(prefix);
    ancestors.reset();
    std::vector<uint32_t>().swap(order);
  }

  // Under Shared::lock from here on.
  State state = State::kWaiting;
  std::vector<Batch> items;
  size_t held = 0;  // entries in `items`
  // Its subunits, in groups: a split unit's one, made when it is listed; a unit walked whole
  // may give away several as it goes, each coming before the ones given before it.
  std::vector<Subunits> children;
  bool done = false;
  bool reopen = false;   // could not be opened on its worker, for want of descriptors
  bool blocked = false;  // its worker waits for room
  std::exception_ptr error;
};

// Earlier in the walk's order first: a unit comes before its subunits, which come before
// its next sibling.
struct Earlier {
  bool operator()(const Unit* a, const Unit* b) const { return a->order < b->order; }
};

struct Shared {
  std::mutex lock;
  std::condition_variable work;   // a unit waits, or the walk is over
  std::condition_variable items;  // a unit has entries, or is done
  std::condition_variable space;  // a unit has room again, or the walk stopped
  std::set<Unit*, Earlier> waiting;
  std::atomic<size_t> waiting_count{0};  // waiting.size(), for looks without the lock
  unsigned threads = 1;
  Unit* head = nullptr;  // the taken unit the calling thread hands out now; exempt from `budget`
  std::atomic<const Unit*> head_now{nullptr};  // `head`, and `buffered` below, for looks
  std::atomic<size_t> buffered_now{0};         // without the lock
  std::atomic<uint64_t> head_news{0};          // counts what came for `head`: entries, its end
  size_t buffered = 0;                         // the entries in every unit's `items`
  size_t budget = 0;                           // what the units other than `head` may hold together
  size_t unit_capacity = kUnitCapacity;        // what one unit may hold
  size_t ahead = 0;                            // units taken from the queue and not yet handed out
  size_t ahead_limit = 0;
  size_t blocked = 0;               // workers waiting for room
  size_t idle = 0;                  // workers waiting for a unit
  bool alone = false;               // the calling thread walks before any worker has started
  bool finished = false;            // no unit will be taken any more
  bool stopped = false;             // and none finished: the consumer wants no more
  std::atomic<bool> cancel{false};  // `stopped`, for walks to look at without the lock
};

// What a worker accepts for a unit, kept until the calling thread takes it.
class BufferSink final : public TreeWalk::Sink {
 public:
  // `records`: the block this worker makes records in, kept from unit to unit.
  BufferSink(Shared& shared, Unit& unit, bool keeps_paths, std::shared_ptr<FoundFileBlock>& records)
      : shared_(shared), unit_(unit), keeps_paths_(keeps_paths), records_(records) {}

  TFoundFile& NextRecord() override {
    if (!records_ || records_->Full()) records_ = std::make_shared<FoundFileBlock>(kBatch);
    return records_->Next();
  }

  bool Accept(std::string_view path, std::string_view name, TFoundFile* record) override {
    if (record != nullptr) {
      if (batch_.records == 0) {
        batch_.block = records_;
        batch_.first = records_->Size();
        if (keeps_paths_) batch_.kept_paths.reserve(std::min<size_t>(kBatch - batch_.first, 16));
      }
      if (keeps_paths_) batch_.kept_paths.emplace_back(path);
      records_->Keep();
      ++batch_.records;
      // A batch's records lie in one block.
      if (records_->Full()) return Flush();
    } else {
      if (batch_.paths.empty()) batch_.paths.reserve(16);
      batch_.text.append(path);
      batch_.paths.push_back({static_cast<uint32_t>(batch_.text.size()),
                              static_cast<uint32_t>(batch_.text.size() - name.size())});
    }
    // A batch's text stays well within its 32-bit offsets.
    return (batch_.Size() < kBatch && batch_.text.size() < kBatchText) || Flush();
  }

  bool Stopped() const override { return shared_.cancel.load(std::memory_order_relaxed); }

  // The entries handed over so far: all the unit holds, until it is the one handed out.
  size_t Flushed() const { return flushed_; }

  // Hands the batch over, waiting while the unit is full or, unless the calling thread is
  // taking from this unit now, while the units ahead hold their budget; false once the walk
  // stopped. The unit being handed out never waits on the budget, so the walk always moves.
  bool Flush() {
    if (batch_.Size() == 0) return !Stopped();
    std::unique_lock<std::mutex> hold(shared_.lock);
    const bool handed = FlushHeld(hold);
    // Only the calling thread waits for entries, and only for the unit it hands out.
    const bool wanted = &unit_ == shared_.head;
    hold.unlock();
    if (wanted) shared_.items.notify_one();
    return handed;
  }

  // Flush with the lock held already (and held again on return), leaving it to the caller to
  // wake the calling thread.
  bool FlushHeld(std::unique_lock<std::mutex>& hold) {
    const size_t size = batch_.Size();
    if (size == 0) return !shared_.stopped;
    const auto room = [&] {
      if (shared_.stopped) return true;
      if (unit_.held >= shared_.unit_capacity) return false;
      return &unit_ == shared_.head || shared_.buffered + size <= shared_.budget;
    };
    if (!room()) {
      if (ParallelWalk::Probe* watcher = probe.load()) watcher->WorkerWaits();
      // Once held back, it waits until half the budget is free, so that the calling thread
      // wakes the workers now and then rather than at every entry it takes.
      unit_.blocked = true;
      ++shared_.blocked;
      shared_.space.wait(hold, [&] {
        return shared_.stopped || (unit_.held < shared_.unit_capacity &&
                                   (&unit_ == shared_.head || shared_.buffered + size <= shared_.budget / 2));
      });
      --shared_.blocked;
      unit_.blocked = false;
    }
    if (shared_.stopped) return false;
    unit_.items.push_back(std::move(batch_));
    if (&unit_ == shared_.head) shared_.head_news.fetch_add(1, std::memory_order_relaxed);
    unit_.held += size;
    flushed_ += size;
    shared_.buffered += size;
    shared_.buffered_now.store(shared_.buffered, std::memory_order_relaxed);
    if (ParallelWalk::Probe* watcher = probe.load())
      watcher->Held(shared_.buffered - (shared_.head != nullptr ? shared_.head->held : 0));
    batch_ = Batch{};
    return true;
  }

 private:
  Shared& shared_;
  Unit& unit_;
  bool keeps_paths_;
  Batch batch_;
  std::shared_ptr<FoundFileBlock>& records_;
  size_t flushed_ = 0;
};

}  // namespace

ParallelWalk::ParallelWalk(uint32_t attr_mask, std::string_view mask, bool examine, TreeWalk::Sink& sink)
    : attr_mask_(attr_mask), mask_(mask), examine_(examine), sink_(sink) {}

void ParallelWalk::SetProbe(Probe* watcher) {
  probe.store(watcher);
}

size_t ParallelWalk::BudgetAhead(unsigned threads) {
  return BudgetPerThread() * std::max(threads, 1u);
}

unsigned ParallelWalk::ThreadsFor() {
  return platform::SystemFileSystemInUse() ? platform::UsableProcessorCount() : 1;
}

namespace {

class Walk {
 public:
  Walk(uint32_t attr_mask, std::string_view mask, bool examine, TreeWalk::Sink& sink, unsigned threads,
       size_t openable)
      : attr_mask_(attr_mask), mask_(mask), examine_(examine), keeps_paths_(sink.KeepsPaths()), sink_(sink) {
    shared_.threads = threads;
    shared_.budget = BudgetPerThread() * threads;
    shared_.ahead_limit = kUnitsAheadPerThread * threads;
    if (sink.KeepsEverything()) {
      shared_.budget = shared_.unit_capacity = shared_.ahead_limit = SIZE_MAX / 2;
      helps_ = true;
    }
    // Each whole unit holds its share of the descriptors the sequential walk may hold, and
    // of those the process may open.
    max_open_ = std::max(kMinOpenPerUnit, std::min(TreeWalk::kMaxOpenDirectories, openable / 2) / threads);
    // Few units wait at any time, each a whole subtree or a folder, so that the lock is taken
    // about once per unit rather than once per folder: a unit walked whole gives away what
    // lies last in it when the waiting ones run low, and is listed alone only when they have
    // nearly run out.
    split_below_ = std::max(1u, threads / 4);
    donate_below_ = std::max(2u, threads / 2);
    if (const ParallelWalk::Probe* watcher = probe.load()) gives_ = watcher->Gives();
  }

  bool Run(std::unique_ptr<DirectoryReader> start, const std::string& prefix,
           std::chrono::microseconds alone_for) {
    Unit root;
    root.reader = std::move(start);
    root.prefix = prefix;
    root.ancestors = std::make_shared<const std::vector<DirectoryId>>();
    root.state = Unit::State::kMine;
    // The start is listed before any thread is started, so a tree without subdirectories
    // costs no thread at all.
    dates_.resize(shared_.threads);
    if (!ExecuteHere(root)) return false;
    if (root.children.empty()) return true;
    std::vector<Place> stack{{&root, root.children.size(), 0}};
    if (alone_for.count() > 0) {
      // Alone first: a small tree is done before a thread would have started, and a large
      // one loses only that moment. Each folder is listed alone meanwhile, so that none is
      // walked whole on this thread while the workers could have shared it.
      shared_.alone = true;
      const Step step = Consume(stack, std::chrono::steady_clock::now() + alone_for);
      shared_.alone = false;
      if (step != Step::kHelpWanted) return step == Step::kDone;
    }
    bool completed = true;
    // The first item runs on the calling thread, which hands everything out; the others
    // are the workers, on the helpers the process can lend.
    platform::ForEachOnWorkers(shared_.threads, shared_.threads, [&](uint64_t index, unsigned) {
      if (index == 0)
        completed = ConsumeAll(stack);
      else
        Work(dates_[index]);
    });
    return completed;
  }

 private:
  enum class Step { kDone, kStopped, kHelpWanted };
  // A unit whose subunits are being handed out: the groups of them still to go (the last
  // one first) and the index of the next in the current group.
  struct Place {
    Unit* unit;
    size_t groups_left;
    size_t next;
  };

  // The calling thread: hands out every unit left on `stack`, then lets the workers go.
  bool ConsumeAll(std::vector<Place>& stack) {
    struct Finish {
      Shared& shared;
      bool stop = true;
      ~Finish() {
        {
          std::lock_guard<std::mutex> hold(shared.lock);
          shared.finished = true;
          shared.stopped = stop;
          shared.cancel = stop;
        }
        shared.work.notify_all();
        shared.space.notify_all();
      }
    } finish{shared_};
    const bool completed = Consume(stack, std::nullopt) == Step::kDone;
    finish.stop = !completed;
    return completed;
  }

  // Hands out the units on `stack` (each with the index of its next subunit) in the walk's
  // order, until all are handed out, the sink stops the walk, or `until` has passed.
  Step Consume(std::vector<Place>& stack, std::optional<std::chrono::steady_clock::time_point> until) {
    while (!stack.empty()) {
      Place& place = stack.back();
      if (place.groups_left == 0) {
        std::vector<Subunits>().swap(place.unit->children);
        stack.pop_back();
        continue;
      }
      Subunits& group = place.unit->children[place.groups_left - 1];
      if (place.next == group.count) {
        // All handed out: nobody looks at them any more, so a wide folder's go as each is
        // done, not all with the folder.
        group = {};
        --place.groups_left;
        place.next = 0;
        continue;
      }
      if (until && std::chrono::steady_clock::now() >= *until) return Step::kHelpWanted;
      Unit* child = &group.units[place.next++];
      if (!HandOut(*child)) return Step::kStopped;
      // Done now: its subunits are all there are.
      stack.push_back({child, child->children.size(), 0});
    }
    return Step::kDone;
  }

  // Hands out the unit's own entries: walks it straight into the sink when nobody took it,
  // else passes on what its worker buffers, as it comes.
  bool HandOut(Unit& unit) {
    std::unique_lock<std::mutex> hold(shared_.lock);
    if (unit.state == Unit::State::kWaiting) {
      unit.state = Unit::State::kMine;
      shared_.waiting.erase(&unit);
      shared_.waiting_count.store(shared_.waiting.size(), std::memory_order_relaxed);
      hold.unlock();
      return ExecuteHere(unit);
    }
    // Its worker may be waiting on the budget, which no longer applies to it.
    shared_.head = &unit;
    shared_.head_now.store(&unit, std::memory_order_relaxed);
    if (unit.blocked) shared_.space.notify_all();
    for (;;) {
      while (unit.items.empty() && !unit.done && HelpWhileWaiting(hold)) {
      }
      shared_.items.wait(hold, [&] { return !unit.items.empty() || unit.done; });
      std::vector<Batch> taken;
      taken.swap(unit.items);
      shared_.buffered -= unit.held;
      shared_.buffered_now.store(shared_.buffered, std::memory_order_relaxed);
      unit.held = 0;
      const bool done = unit.done;
      const bool room = shared_.blocked > 0 && (unit.blocked || shared_.buffered <= shared_.budget / 2);
      const bool unit_free = done && shared_.ahead-- == shared_.ahead_limit;
      if (done) {
        shared_.head = nullptr;
        shared_.head_now.store(nullptr, std::memory_order_relaxed);
      }
      hold.unlock();
      if (room) shared_.space.notify_all();
      if (unit_free) shared_.work.notify_one();
      for (Batch& batch : taken) {
        if (!Deliver(batch)) return false;
      }
      if (done) break;
      hold.lock();
    }
    if (unit.error) std::rethrow_exception(unit.error);
    if (unit.reopen) {
      unit.reopen = false;
      return ExecuteHere(unit);
    }
    return true;
  }

  bool Deliver(Batch& batch) {
    const std::string_view text = batch.text;
    uint32_t begin = 0;
    for (const Batch::Path& path : batch.paths) {
      if (!sink_.Accept(text.substr(begin, path.end - begin),
                        text.substr(path.name_at, path.end - path.name_at), nullptr))
        return false;
      begin = path.end;
    }
    return batch.records == 0 || sink_.AcceptBlock(batch.block, batch.first, batch.records, batch.kept_paths);
  }

  // A worker thread: takes waiting units until the walk is over. Ending one unit and taking
  // the next is one stay under the lock, and whom that wakes is woken once it is let go, so
  // a worker passing from folder to folder holds the lock as little as it can.
  void Work(LocalDateConverter& dates) {
    struct Wakes {
      Shared& shared;
      bool consumer = false;  // the calling thread waits for the unit just done
      size_t workers = 0;     // idle workers that may take the units it left waiting
      void Send() {
        if (consumer) shared.items.notify_one();
        for (; workers > 0; --workers) shared.work.notify_one();
        consumer = false;
      }
    } wakes{shared_};
    std::shared_ptr<FoundFileBlock> records;
    const auto ready = [&] {
      return shared_.finished || (!shared_.waiting.empty() && shared_.ahead < shared_.ahead_limit);
    };
    std::unique_lock<std::mutex> hold(shared_.lock);
    for (;;) {
      if (!ready()) {
        // Nobody may wait on what this worker owes before it sleeps.
        hold.unlock();
        wakes.Send();
        hold.lock();
        ++shared_.idle;
        shared_.work.wait(hold, ready);
        --shared_.idle;
      }
      if (shared_.finished) {
        hold.unlock();
        wakes.Send();
        return;
      }
      Unit& unit = Take();
      // Another idle worker may take what this one leaves waiting.
      if (wakes.workers > 0) --wakes.workers;
      hold.unlock();
      wakes.Send();
      wakes.workers = WalkTaken(unit, dates, records, /*helping=*/false, hold);
      wakes.consumer = &unit == shared_.head;
    }
  }

  // Takes a waiting unit for a worker, under the lock. The first waiting unit is, most
  // often, the one the calling thread needs next: it walks that one itself, while the
  // workers take the units after it.
  Unit& Take() {
    auto taken = shared_.waiting.begin();
    if (shared_.waiting.size() >= 2) ++taken;
    Unit& unit = **taken;
    shared_.waiting.erase(taken);
    shared_.waiting_count.store(shared_.waiting.size(), std::memory_order_relaxed);
    unit.state = Unit::State::kTaken;
    ++shared_.ahead;
    return unit;
  }

  // Walks a taken unit into its buffers, with the lock let go meanwhile and held again on
  // return, when the unit is done and its subunits wait; returns the idle workers they may
  // wake. `records`: the block the thread makes records in, kept from unit to unit;
  // `helping`: the calling thread walks it, while the unit it hands out is not ready.
  size_t WalkTaken(Unit& unit, LocalDateConverter& dates, std::shared_ptr<FoundFileBlock>& records,
                   bool helping, std::unique_lock<std::mutex>& hold) {
    BufferSink sink(shared_, unit, keeps_paths_, records);
    Subunits children;
    std::exception_ptr error;
    bool go_on = false;
    try {
      go_on = Execute(unit, sink, &sink, helping, dates, children);
    } catch (...) {
      // Handed out after the entries found before it, as the sequential walk would.
      error = std::current_exception();
    }
    if (!unit.reopen) unit.Walked();
    hold.lock();
    if (go_on || error) {
      try {
        sink.FlushHeld(hold);
      } catch (...) {  // out of memory: the error stands for what is lost with it
        if (!error) error = std::current_exception();
      }
    }
    // A unit that failed hands out nothing after its error (what it gave away is never
    // reached: the calling thread ends the walk at the error).
    if (error) children = {};
    const size_t takers = Publish(unit, std::move(children));
    unit.error = error;
    unit.done = true;
    if (&unit == shared_.head) shared_.head_news.fetch_add(1, std::memory_order_relaxed);
    return takers;
  }

  // The calling thread, while the unit it hands out has nothing for it yet, walks a waiting
  // unit as a worker would, when the sink keeps everything: no worker then ever waits for
  // room, so none waits on the calling thread meanwhile. With the lock held on entry and on
  // return; false when it found nothing to walk.
  bool HelpWhileWaiting(std::unique_lock<std::mutex>& hold) {
    if (!helps_ || shared_.waiting.empty() || shared_.ahead >= shared_.ahead_limit) return false;
    Unit& unit = Take();
    hold.unlock();
    const size_t takers = WalkTaken(unit, dates_[0], records_, /*helping=*/true, hold);
    hold.unlock();
    for (size_t i = 0; i < takers; ++i) shared_.work.notify_one();
    hold.lock();
    return true;
  }

  // Walks a unit on the calling thread, straight into the sink, and publishes its subunits.
  bool ExecuteHere(Unit& unit) {
    Subunits children;
    const bool go_on = Execute(unit, sink_, nullptr, /*helping=*/false, dates_[0], children);
    unit.Walked();
    if (!go_on) return false;
    size_t takers = 0;
    {
      const std::unique_lock<std::mutex> hold(shared_.lock);
      takers = Publish(unit, std::move(children));
    }
    // Waking only as many as there is work for: a broadcast per folder costs more than the
    // folder.
    for (size_t i = 0; i < takers; ++i) shared_.work.notify_one();
    return true;
  }

  // Walks one unit into `sink`: opens it, then lists it alone, leaving its subunits in
  // `children`, or walks it whole. False when the sink stopped the walk.
  // `buffer`: `sink` when it is a worker's, null when it is the walk's own.
  bool Execute(Unit& unit, TreeWalk::Sink& sink, const BufferSink* buffer, bool helping,
               LocalDateConverter& dates, Subunits& children) {
    TreeWalk walk(attr_mask_, mask_, examine_, sink, max_open_, &dates);
    if (!unit.examine.empty()) {
      const bool go_on = walk.Examine(*unit.parent, unit.prefix, unit.examine);
      unit.parent.reset();
      return go_on;
    }
    std::unique_ptr<DirectoryReader> reader = std::move(unit.reader);
    if (!reader) {
      reader = unit.parent->OpenChild(unit.name);
      if (!reader && (errno == EMFILE || errno == ENFILE)) {
        // The process is out of descriptors, most of them perhaps held by the walk's other
        // threads: the calling thread opens it again in its turn rather than skip it, and
        // tries once more itself, as the sequential walk would.
        if (buffer != nullptr) {
          unit.reopen = true;
          return true;
        }
        reader = unit.parent->OpenChild(unit.name);
      }
      unit.parent.reset();
      if (!reader) return true;  // cannot be read: skipped
      // Leads back up the tree (a bind mount): not entered.
      if (reader->MayBeMountRoot() &&
          std::find(unit.ancestors->begin(), unit.ancestors->end(), reader->Id()) != unit.ancestors->end())
        return true;
    }
    if (!ShouldSplit(unit, /*here=*/buffer == nullptr)) {
      // Nested no deeper than a split unit would be.
      if (unit.depth >= kMaxSplitDepth) return walk.RunFrom(std::move(reader), unit.prefix, *unit.ancestors);
      Donor donor(*this, unit, buffer, helping);
      return walk.RunFrom(std::move(reader), unit.prefix, *unit.ancestors, &donor);
    }
    // A large directory's entries beyond the first are examined in parts, on any thread: they
    // come first among its subunits, so they are handed out in listing order before the
    // subdirectories' entries.
    std::vector<std::string> subdirectories;
    std::vector<std::string> deferred;
    if (!walk.ListOne(*reader, unit.prefix, subdirectories, examine_ ? &deferred : nullptr,
                      kExaminedWhileListing))
      return false;
    if (subdirectories.empty() && deferred.empty()) return true;
    auto ancestors = std::make_shared<std::vector<DirectoryId>>(*unit.ancestors);
    if (!subdirectories.empty()) ancestors->push_back(reader->Id());
    const std::shared_ptr<DirectoryReader> shared(std::move(reader));
    const size_t count = (deferred.size() + kExaminedPerUnit - 1) / kExaminedPerUnit + subdirectories.size();
    auto units = std::make_unique<Unit[]>(count);
    size_t made = 0;
    const auto add_child = [&] {
      Unit* child = &units[made];
      child->depth = unit.depth + 1;
      child->order.reserve(unit.order.size() + 1);
      child->order = unit.order;
      child->order.push_back(static_cast<uint32_t>(made));
      ++made;
      return child;
    };
    for (size_t begin = 0; begin < deferred.size(); begin += kExaminedPerUnit) {
      Unit* part = add_child();
      const size_t end = std::min(deferred.size(), begin + kExaminedPerUnit);
      part->examine.assign(std::make_move_iterator(deferred.begin() + static_cast<std::ptrdiff_t>(begin)),
                           std::make_move_iterator(deferred.begin() + static_cast<std::ptrdiff_t>(end)));
      part->parent = shared;
      part->prefix = unit.prefix;
    }
    for (std::string& name : subdirectories) {
      Unit* child = add_child();
      child->parent = shared;
      child->prefix = unit.prefix + name + rtl::PathDelim();
      child->name = std::move(name);
      child->ancestors = ancestors;
    }
    children = Subunits{std::move(units), count};
    return true;
  }

  // Gives the workers part of a unit walked whole when they run short of units: the
  // subdirectories it has yet to enter at its shallowest level, which come last in its order.
  class Donor final : public TreeWalk::Donor {
   public:
    Donor(Walk& walk, Unit& unit, const BufferSink* buffer, bool helping)
        : walk_(walk),
          unit_(unit),
          buffer_(buffer),
          helping_(helping),
          news_(walk.shared_.head_news.load(std::memory_order_relaxed)) {}

    Give Wants() override {
      switch (walk_.gives_) {
        case ParallelWalk::Probe::Giving::kShallowest:
          return Give::kShallowest;
        case ParallelWalk::Probe::Giving::kEverything:
          return Give::kEverything;
        case ParallelWalk::Probe::Giving::kAsNeeded:
          break;
      }
      // The calling thread, helping, goes back to hand out as soon as there is something.
      if (helping_ && walk_.shared_.head_news.load(std::memory_order_relaxed) != news_)
        return Give::kEverything;
      // Short of room for entries, a unit that is not handed out yet stops where it is and
      // leaves the rest to be taken, earliest first, by whoever is free; the one handed out
      // shares what it can, which comes first. So the workers stay close to the calling
      // thread's place, and none is held back inside a large unit far ahead of it.
      const bool crowded = walk_.Crowded();
      const bool handed_out =
          buffer_ == nullptr || walk_.shared_.head_now.load(std::memory_order_relaxed) == &unit_;
      if (!handed_out && (crowded || buffer_->Flushed() >= walk_.shared_.unit_capacity / 2))
        return Give::kEverything;
      return crowded || walk_.Starving() ? Give::kShallowest : Give::kNothing;
    }

    void Take(const std::shared_ptr<DirectoryReader>& parent, const std::string& prefix,
              std::vector<std::string> names, std::vector<DirectoryId> ancestors) override {
      auto units = std::make_unique<Unit[]>(names.size());
      auto shared_ancestors = std::make_shared<const std::vector<DirectoryId>>(std::move(ancestors));
      // What it gives later comes first.
      const auto group = static_cast<uint32_t>(UINT32_MAX - given_++);
      for (size_t i = 0; i < names.size(); ++i) {
        Unit& child = units[i];
        child.depth = unit_.depth + 1;
        child.order.reserve(unit_.order.size() + 2);
        child.order = unit_.order;
        child.order.push_back(group);
        child.order.push_back(static_cast<uint32_t>(i));
        child.parent = parent;
        child.prefix = prefix + names[i] + rtl::PathDelim();
        child.name = std::move(names[i]);
        child.ancestors = shared_ancestors;
      }
      size_t takers = 0;
      {
        const std::lock_guard<std::mutex> hold(walk_.shared_.lock);
        takers = walk_.Publish(unit_, Subunits{std::move(units), names.size()});
      }
      for (size_t i = 0; i < takers; ++i) walk_.shared_.work.notify_one();
    }

   private:
    Walk& walk_;
    Unit& unit_;
    const BufferSink* buffer_;
    bool helping_;
    uint64_t news_;  // head_news when it began
    uint32_t given_ = 0;
  };

  // True when the units hold half their budget.
  bool Crowded() const { return shared_.buffered_now.load(std::memory_order_relaxed) > shared_.budget / 2; }

  // True when the workers are about to run out of units.
  bool Starving() const { return shared_.waiting_count.load(std::memory_order_relaxed) < donate_below_; }

  // Publishes a unit's subunits in the queue, under the lock; returns how many idle workers
  // may take them.
  size_t Publish(Unit& unit, Subunits children) {
    if (children.count == 0) return 0;
    size_t takers = 0;
    if (shared_.ahead < shared_.ahead_limit)
      takers = std::min({children.count, shared_.idle, shared_.ahead_limit - shared_.ahead});
    for (size_t i = 0; i < children.count; ++i) shared_.waiting.insert(&children.units[i]);
    shared_.waiting_count.store(shared_.waiting.size(), std::memory_order_relaxed);
    unit.children.push_back(std::move(children));
    return takers;
  }

  // Splits while the workers would otherwise run short of units.
  // `here`: the calling thread walks it straight into the sink. It lists such a unit alone
  // always: it hands out everything, so what it walks itself is time the consumer waits.
  bool ShouldSplit(const Unit& unit, bool here) {
    if (unit.depth == 0) return true;
    if (unit.depth >= kMaxSplitDepth) return false;
    if (shared_.alone || here) return true;
    if (gives_ != ParallelWalk::Probe::Giving::kAsNeeded) return false;
    return shared_.waiting_count.load(std::memory_order_relaxed) < split_below_;
  }

  uint32_t attr_mask_;
  std::string_view mask_;
  bool examine_;
  bool keeps_paths_;
  TreeWalk::Sink& sink_;
  size_t max_open_;
  ParallelWalk::Probe::Giving gives_ = ParallelWalk::Probe::Giving::kAsNeeded;
  bool helps_ = false;                       // the calling thread walks units while it would wait
  std::shared_ptr<FoundFileBlock> records_;  // the block it makes records in meanwhile
  size_t split_below_;                       // waiting units below which a unit is listed alone
  size_t donate_below_;  // and below which one walked whole gives away its shallowest part
  Shared shared_;
  // One per thread (the calling one first), kept from folder to folder: the time-zone rules
  // are asked once per hour of file times and thread, not once per folder.
  std::vector<LocalDateConverter> dates_;
};

}  // namespace

bool ParallelWalk::Run(const std::string& start, unsigned threads, std::chrono::microseconds alone_for) {
  if (start.empty()) return true;  // names no directory, as in the sequential walk
  platform::FileSystem& file_system = platform::CurrentFileSystem();
  const size_t openable = file_system.DirectoriesOpenable();
  threads = static_cast<unsigned>(std::min<size_t>(std::max(threads, 1u), openable / kOpenablePerThread));
  if (threads <= 1) return TreeWalk(attr_mask_, mask_, examine_, sink_).Run(start);
  auto reader = file_system.OpenDirectory(start, /*followLink=*/true);
  if (!reader) return true;
  Walk walk(attr_mask_, mask_, examine_, sink_, threads, openable);
  return walk.Run(std::move(reader), rtl::IncludeTrailingPathDelimiter(start), alone_for);
}

}  // namespace quillon::detail
