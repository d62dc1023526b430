#include "tree_walk.h"

#include <cerrno>
#include <memory>

#include "quillon/platform/file_attributes.h"
#include "quillon/rtl/path_syntax.h"

namespace quillon::detail {

using namespace platform;

namespace {

// Directories are entered unless they carry one of these.
constexpr uint32_t kNotEntered = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_VOLUME_LABEL;

bool OutOfDescriptors() {
  return errno == EMFILE || errno == ENFILE;
}

void Fill(TFoundFile& file, std::string_view path, std::string_view name, EntryDetails& details,
          LocalDateConverter& to_date) {
  file.Name.assign(name);
  file.FullName.assign(path);
  file.ShortName = std::move(details.alternate_name);
  file.Size = static_cast<int64_t>(details.size);
  file.CreationDate = to_date(details.creation_time);
  file.LastWriteDate = to_date(details.lastWriteTime);
  file.LastAccessDate = to_date(details.lastAccessTime);
  const uint32_t a = details.attributes;
  file.ROnly = (a & FILE_ATTRIBUTE_READONLY) != 0;
  file.Hidden = (a & FILE_ATTRIBUTE_HIDDEN) != 0;
  file.SysFile = (a & FILE_ATTRIBUTE_SYSTEM) != 0;
  file.VolumeId = (a & FILE_ATTRIBUTE_VOLUME_LABEL) != 0;
  file.Directory = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  file.Archive = (a & FILE_ATTRIBUTE_ARCHIVE) != 0;
  file.Compressed = (a & FILE_ATTRIBUTE_COMPRESSED) != 0;
  file.Temporary = (a & FILE_ATTRIBUTE_TEMPORARY) != 0;
}

}  // namespace

bool TreeWalk::Sink::AcceptBlock(const std::shared_ptr<FoundFileBlock>& block, size_t first, size_t count,
                                 std::vector<std::string>&) {
  for (size_t i = first; i < first + count; ++i) {
    TFoundFile& record = block->At(i);
    if (!Accept(record.FullName, record.Name, &record)) return false;
  }
  return true;
}

TreeWalk::TreeWalk(uint32_t attr_mask, std::string_view mask, bool examine, Sink& sink, size_t max_open,
                   LocalDateConverter* dates)
    : file_system_(CurrentFileSystem()),
      attr_mask_(attr_mask),
      mask_(mask),
      examine_(examine),
      sink_(sink),
      max_open_(max_open < 2 ? 2 : max_open),
      to_date_(dates != nullptr ? *dates : own_dates_) {}

bool TreeWalk::Run(const std::string& start) {
  if (start.empty()) return true;  // names no directory; searching from "/" instead would surprise
  auto reader = file_system_.OpenDirectory(start, /*followLink=*/true);
  if (!reader) return true;
  return RunFrom(std::move(reader), rtl::IncludeTrailingPathDelimiter(start), {});
}

bool TreeWalk::ListOne(DirectoryReader& reader, const std::string& prefix,
                       std::vector<std::string>& subdirectories, std::vector<std::string>* deferred,
                       size_t examined_here) {
  path_ = prefix;
  return List(reader, subdirectories, deferred, examined_here);
}

bool TreeWalk::Examine(DirectoryReader& reader, const std::string& prefix,
                       const std::vector<std::string>& names) {
  path_ = prefix;
  for (const std::string& name : names) {
    if (sink_.Stopped() || !ExamineEntry(reader, name)) return false;
  }
  return true;
}

bool TreeWalk::RunFrom(std::unique_ptr<DirectoryReader> reader, std::string prefix,
                       std::vector<DirectoryId> ancestors, Donor* donor) {
  path_ = std::move(prefix);
  outer_ancestors_ = std::move(ancestors);
  if (!Push(std::move(reader), {})) return false;
  while (!stack_.empty()) {
    Frame& top = stack_.back();
    if (top.next == top.subdirectories.size()) {
      if (top.reader) --held_;
      stack_.pop_back();
      continue;
    }
    if (donor != nullptr) {
      const Donor::Give give = donor->Wants();
      if (give != Donor::Give::kNothing) {
        Donate(*donor, give);
        if (top.next == top.subdirectories.size()) continue;
      }
    }
    const size_t index = top.next++;
    if (TopReader() == nullptr) continue;  // changed since it was listed: its frames are done
    Frame& frame = stack_.back();
    const std::string& name = frame.subdirectories[index];
    path_.resize(frame.prefix_length);
    path_ += name;
    auto child = OpenChild(stack_.size() - 1, name, /*give_up=*/donor == nullptr);
    if (!child && donor != nullptr && OutOfDescriptors()) {
      // Other walks may hold the process's descriptors: this subdirectory and all that
      // follows go to the donor, to be opened later, when the levels before it can give
      // theirs (which giving up descriptors here would prevent); else as without a donor.
      --stack_.back().next;
      if (Donate(*donor, Donor::Give::kEverything)) continue;
      ++stack_.back().next;
      child = OpenChild(stack_.size() - 1, name);
    }
    if (!child) continue;                                              // cannot be read: skipped
    if (child->MayBeMountRoot() && IsAncestor(child->Id())) continue;  // leads back up the tree
    path_ += rtl::PathDelim();
    if (!Push(std::move(child), name)) return false;
  }
  return true;
}

bool TreeWalk::Push(std::unique_ptr<DirectoryReader> reader, std::string_view name) {
  if (sink_.Stopped()) return false;
  Frame frame;
  if (!List(*reader, frame.subdirectories)) return false;
  if (frame.subdirectories.empty()) return true;
  frame.name = name;
  frame.prefix_length = path_.size();
  stack_.push_back(std::move(frame));
  Hold(stack_.size() - 1, std::move(reader));
  return true;
}

void TreeWalk::Hold(size_t index, std::unique_ptr<DirectoryReader> reader) {
  stack_[index].reader = std::move(reader);
  ++held_;
  if (index != 0 && index < lowest_maybe_held_) lowest_maybe_held_ = index;
  if (held_ > max_open_) GiveUp(max_open_, index);
}

void TreeWalk::GiveUp(size_t keep, size_t below) {
  for (size_t i = lowest_maybe_held_; held_ > keep && i < below; ++i) {
    Frame& frame = stack_[i];
    if (!frame.reader) continue;
    if (!frame.id) frame.id = frame.reader->Id();  // what it must be when opened again
    frame.reader.reset();
    --held_;
    lowest_maybe_held_ = i + 1;
  }
}

DirectoryReader* TreeWalk::TopReader() {
  const size_t top = stack_.size() - 1;
  if (stack_[top].reader) return stack_[top].reader.get();
  size_t held = top;
  while (!stack_[held].reader) --held;  // the start is always held
  for (size_t i = held + 1; i <= top; ++i) {
    Frame& frame = stack_[i];
    auto reader = OpenChild(i - 1, frame.name);
    if (!reader || reader->Id() != *frame.id) {
      // Gone, or another directory (or a link) now has its name: nothing below it is entered.
      for (size_t j = i; j <= top; ++j) stack_[j].next = stack_[j].subdirectories.size();
      return nullptr;
    }
    Hold(i, std::move(reader));
  }
  return stack_[top].reader.get();
}

std::unique_ptr<DirectoryReader> TreeWalk::OpenChild(size_t parent, std::string_view name, bool give_up) {
  DirectoryReader& reader = *stack_[parent].reader;
  auto child = reader.OpenChild(name);
  if (child || !OutOfDescriptors() || !give_up) return child;
  // The process is out of descriptors: give up those this walk holds and try once more.
  GiveUp(0, parent);
  return reader.OpenChild(name);
}

bool TreeWalk::Donate(Donor& donor, Donor::Give give) {
  std::vector<DirectoryId> ancestors = outer_ancestors_;
  // Shallowest first: what it gives later comes before what it gave earlier.
  for (size_t level = 0; level < stack_.size(); ++level) {
    Frame& frame = stack_[level];
    if (!frame.id) frame.id = frame.reader->Id();
    ancestors.push_back(*frame.id);
    if (frame.next == frame.subdirectories.size()) continue;
    // A level whose descriptor was given up keeps what it has, and so do the deeper ones,
    // which must come before it.
    if (!frame.reader) return false;
    // Short of everything, the deepest level keeps the subdirectory it enters next: giving
    // away all that is left would only move the walk to another thread.
    const bool keep_next = give != Donor::Give::kEverything && level + 1 == stack_.size();
    const size_t from = frame.next + (keep_next ? 1 : 0);
    if (from < frame.subdirectories.size()) {
      const auto first = frame.subdirectories.begin() + static_cast<std::ptrdiff_t>(from);
      std::vector<std::string> names(std::make_move_iterator(first),
                                     std::make_move_iterator(frame.subdirectories.end()));
      frame.subdirectories.resize(from);
      donor.Take(frame.reader, path_.substr(0, frame.prefix_length), std::move(names), ancestors);
    }
    if (give != Donor::Give::kEverything) return true;
  }
  return true;
}

bool TreeWalk::IsAncestor(DirectoryId id) {
  for (const DirectoryId& outer : outer_ancestors_)
    if (outer == id) return true;
  for (Frame& frame : stack_) {
    if (!frame.id) frame.id = frame.reader->Id();
    if (*frame.id == id) return true;
  }
  return false;
}

bool TreeWalk::List(DirectoryReader& reader, std::vector<std::string>& subdirectories,
                    std::vector<std::string>* deferred, size_t examined_here) {
  const size_t prefix = path_.size();
  size_t examined = 0;
  DirectoryEntry entry;
  while (reader.Next(entry)) {
    const uint32_t listed = entry.attributes;
    // The listing knows every bit but perhaps read-only, which the filter always admits: an
    // entry that fails here would fail on its full attribute word too, so it is not examined.
    if ((listed & ~attr_mask_) == 0 && mask_.Matches(entry.name)) {
      if (!examine_) {
        path_.append(entry.name);
        const bool go_on = sink_.Accept(path_, entry.name, nullptr);
        path_.resize(prefix);
        if (!go_on) return false;
      } else if (deferred != nullptr && examined == examined_here) {
        deferred->emplace_back(entry.name);
      } else {
        ++examined;
        if (!ExamineEntry(reader, entry.name)) return false;
      }
    }
    if ((listed & FILE_ATTRIBUTE_DIRECTORY) != 0 && (listed & kNotEntered) == 0 && !IsDotOrDotDot(entry.name))
      subdirectories.emplace_back(entry.name);
  }
  return true;
}

bool TreeWalk::ExamineEntry(DirectoryReader& reader, std::string_view name) {
  EntryDetails details;
  if (!reader.Describe(name, details) || (details.attributes & attr_mask_) != details.attributes) return true;
  const size_t prefix = path_.size();
  TFoundFile& record = sink_.NextRecord();
  path_.append(name);
  Fill(record, path_, name, details, to_date_);
  path_.resize(prefix);
  return sink_.Accept(record.FullName, record.Name, &record);
}

}  // namespace quillon::detail
