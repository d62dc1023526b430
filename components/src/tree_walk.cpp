#include "tree_walk.h"

#include <cerrno>
#include <memory>

#include "quillon/platform/file_attributes.h"

namespace quillon::detail {

using namespace platform;

namespace {

// Directories are entered unless they carry one of these.
constexpr uint32_t kNotEntered = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_VOLUME_LABEL;

// Below this depth a directory is opened by its path instead of relative to a parent kept
// open, so that a deep tree cannot use up the process's file descriptors.
constexpr size_t kMaxOpenDirectories = 256;

}  // namespace

TreeWalk::TreeWalk(uint32_t attrMask, std::string_view mask, rtl::TStringList& names, TFoundFileList& files)
    : fileSystem_(CurrentFileSystem()), attrMask_(attrMask), mask_(mask), names_(names), files_(files) {}

void TreeWalk::Run(const std::string& start) {
  if (start.empty()) return;  // names no directory; searching from "/" instead would surprise
  path_ = start;
  if (path_.back() != '/') path_ += '/';
  if (auto reader = fileSystem_.OpenDirectory(start, /*followLink=*/true)) Push(std::move(reader));
  while (!stack_.empty()) {
    Frame& top = stack_.back();
    if (top.next == top.subdirectories.size()) {
      stack_.pop_back();
      continue;
    }
    const std::string& name = top.subdirectories[top.next++];
    path_.resize(top.prefixLength);
    path_ += name;
    auto child = OpenChild(top, name);
    if (!child) continue;                                              // cannot be read: skipped
    if (child->MayBeMountRoot() && IsAncestor(child->Id())) continue;  // leads back up the tree
    path_ += '/';
    Push(std::move(child));
  }
}

void TreeWalk::Push(std::unique_ptr<DirectoryReader> reader) {
  Frame frame;
  List(*reader, frame.subdirectories);
  if (frame.subdirectories.empty()) return;
  frame.prefixLength = path_.size();
  if (stack_.size() < kMaxOpenDirectories)
    frame.reader = std::move(reader);
  else
    frame.id = reader->Id();  // asked now: the reader is closed before the children are entered
  stack_.push_back(std::move(frame));
}

bool TreeWalk::IsAncestor(DirectoryId id) {
  for (Frame& frame : stack_) {
    if (!frame.id) frame.id = frame.reader->Id();
    if (*frame.id == id) return true;
  }
  return false;
}

std::unique_ptr<DirectoryReader> TreeWalk::OpenChild(Frame& parent, std::string_view name) {
  if (parent.reader) {
    auto child = parent.reader->OpenChild(name);
    if (child || (errno != EMFILE && errno != ENFILE)) return child;
  }
  return fileSystem_.OpenDirectory(path_, /*followLink=*/false);
}

void TreeWalk::List(DirectoryReader& reader, std::vector<std::string>& subdirectories) {
  DirectoryEntry entry;
  while (reader.Next(entry)) {
    const uint32_t listed = entry.attributes;
    // The listing knows every bit but perhaps read-only, which the filter always admits: an
    // entry that fails here would fail on its full attribute word too, so it is not examined.
    if ((listed & ~attrMask_) == 0 && mask_.Matches(entry.name)) {
      EntryDetails details;
      if (reader.Describe(entry.name, details) && (details.attributes & attrMask_) == details.attributes)
        Record(entry.name, details);
    }
    if ((listed & FILE_ATTRIBUTE_DIRECTORY) != 0 && (listed & kNotEntered) == 0 && !IsDotOrDotDot(entry.name))
      subdirectories.emplace_back(entry.name);
  }
}

void TreeWalk::Record(std::string_view name, EntryDetails& details) {
  auto file = std::make_unique<TFoundFile>();
  file->Name.assign(name);
  file->FullName.reserve(path_.size() + name.size());
  file->FullName.append(path_).append(name);
  file->ShortName = std::move(details.alternateName);
  file->Size = static_cast<int64_t>(details.size);
  file->CreationDate = toDate_(details.creationTime);
  file->LastWriteDate = toDate_(details.lastWriteTime);
  file->LastAccessDate = toDate_(details.lastAccessTime);
  const uint32_t a = details.attributes;
  file->ROnly = (a & FILE_ATTRIBUTE_READONLY) != 0;
  file->Hidden = (a & FILE_ATTRIBUTE_HIDDEN) != 0;
  file->SysFile = (a & FILE_ATTRIBUTE_SYSTEM) != 0;
  file->VolumeId = (a & FILE_ATTRIBUTE_VOLUME_LABEL) != 0;
  file->Directory = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  file->Archive = (a & FILE_ATTRIBUTE_ARCHIVE) != 0;
  file->Compressed = (a & FILE_ATTRIBUTE_COMPRESSED) != 0;
  file->Temporary = (a & FILE_ATTRIBUTE_TEMPORARY) != 0;
  // The record is complete before its path is listed, so a failed conversion leaves the two
  // lists agreeing.
  names_.Add(file->FullName);
  files_.Add(std::move(file));
}

}  // namespace quillon::detail
