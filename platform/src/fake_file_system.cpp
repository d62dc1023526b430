/*
 * Keeps a directory tree in memory and serves it through DirectoryReader, with errors that can be
 * planted per entry and counters of the calls made. Add and its wrappers build the tree, Find
 * turns a path into a Node, and Open hands out a Reader over the directory that an alias resolves
 * to. Reading calls report failures through errno, while the setup calls throw invalid_argument
 * when a path is not found. A Reader holds references to the file system and to a node, so it must
 * not outlive the FakeFileSystem.
 */
#include "quillon/platform/fake_file_system.h"

#include <stdexcept>

#include "quillon/platform/file_attributes.h"

namespace quillon::platform {

// Ownership runs down through `children` alone; `parent`, `target` and the pointers in by_path_
// only refer. They stay valid when a vector of children grows, because each Node is allocated on
// its own.
struct FakeFileSystem::Node {
  Entry entry;
  Node* parent = nullptr;
  Node* target = nullptr;  // for an alias, the directory it leads to
  DirectoryId id;
  int openError = 0;
  int describe_error = 0;
  // A flag of its own, since 0 is also a value that SetListedAttributes may be given.
  bool hasListedAttributes = false;
  uint32_t listed_attributes = 0;
  std::vector<std::unique_ptr<Node>> children;

  bool IsDirectory() const { return (entry.details.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  // One step rather than a loop: AddAlias stores a target that it has already resolved.
  Node* Resolved() { return target != nullptr ? target : this; }
  Node* Child(std::string_view name) const {
    for (const auto& child : children)
      if (child->entry.name == name) return child.get();
    return nullptr;
  }
};

class FakeFileSystem::Reader final : public DirectoryReader {
 public:
  Reader(FakeFileSystem& owner, Node& directory) : owner_(owner), directory_(directory) {}

  bool Next(DirectoryEntry& entry) override {
    if (next_ >= directory_.children.size()) {
      // Tells the end of the listing apart from a failure, which would leave an error code here.
      errno = 0;
      return false;
    }
    const Node& node = *directory_.children[next_++];
    entry.name = node.entry.name;
    // The listing may disagree with Describe, which reports the entry's own details whatever was
    // set for the listing.
    entry.attributes = node.hasListedAttributes ? node.listed_attributes : node.entry.details.attributes;
    return true;
  }

  bool Describe(std::string_view name, EntryDetails& details) override {
    // Counted before the lookup, so failed attempts count too.
    ++owner_.describes_;
    const Node* node = directory_.Child(name);
    if (node == nullptr || node->describe_error != 0) {
      errno = node == nullptr ? ENOENT : node->describe_error;
      return false;
    }
    details = node->entry.details;
    return true;
  }

  std::unique_ptr<DirectoryReader> OpenChild(std::string_view name) override {
    Node* node = directory_.Child(name);
    if (node == nullptr) {
      errno = ENOENT;
      return nullptr;
    }
    auto reader = owner_.Open(node);
    // As over POSIX: a directory opened from its parent is known not to be a mount root
    // unless it is an alias (a bind mount).
    if (reader) static_cast<Reader&>(*reader).may_be_mount_root = node->target != nullptr;
    return reader;
  }

  DirectoryId Id() override {
    ++owner_.id_queries_;
    // Open has resolved the directory already, so one reached through an alias has the same id as
    // when it is reached directly.
    return directory_.id;
  }
  bool MayBeMountRoot() const override { return may_be_mount_root; }

  bool may_be_mount_root = true;

 private:
  FakeFileSystem& owner_;
  Node& directory_;
  size_t next_ = 0;
};

FakeFileSystem::FakeFileSystem() : root_(std::make_unique<Node>()) {
  root_->entry.details.attributes = FILE_ATTRIBUTE_DIRECTORY;
  root_->id = DirectoryId{1, next_inode_++};
}

FakeFileSystem::~FakeFileSystem() = default;

FakeFileSystem::Node* FakeFileSystem::Find(const std::string& path, int& error) const {
  // Paths as Add returned them are looked up at once, so that a walk of a deep fake tree
  // need not resolve its ever longer paths component by component.
  if (const auto known = by_path_.find(path); known != by_path_.end()) return known->second;
  Node* node = root_.get();
  size_t at = 0;
  // The bound lets the last part be handled before `at` passes the end. For "/a/b" (size 4) `at`
  // goes 0, 1, 3, 5, giving the parts "", "a" and "b". Empty parts are skipped, so a path without
  // a leading slash starts at the root as well.
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (!node->IsDirectory()) {
      error = ENOTDIR;
      return nullptr;
    }
    Node* directory = node->Resolved();
    if (part == "..") {
      // The step up starts from the resolved directory: ".." after an alias leads to the parent of
      // its target, not to the folder that holds the alias. The root is its own parent.
      node = directory->parent != nullptr ? directory->parent : directory;
      continue;
    }
    node = directory->Child(part);
    if (node == nullptr) {
      error = ENOENT;
      return nullptr;
    }
  }
  // An alias in last place is returned unresolved, so that errors and attributes can be set on the
  // alias itself.
  return node;
}

FakeFileSystem::Node& FakeFileSystem::FindOrThrow(const std::string& path) const {
  int error = 0;
  Node* node = Find(path, error);
  if (node == nullptr) throw std::invalid_argument("fake file system: no entry " + path);
  return *node;
}

std::string FakeFileSystem::Add(const std::string& directory, Entry entry) {
  // Adding through an alias puts the child into the directory it leads to.
  Node& parent = *FindOrThrow(directory).Resolved();
  if (!parent.IsDirectory()) throw std::invalid_argument("fake file system: not a directory: " + directory);
  auto node = std::make_unique<Node>();
  node->entry = std::move(entry);
  node->parent = &parent;
  node->id = DirectoryId{1, next_inode_++};
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += node->entry.name;
  // The raw pointer has to be taken before the next line moves `node` away. The key is the path as
  // the caller spelled it; other spellings are found by the walk in Find. A key already present
  // keeps its first node.
  by_path_.emplace(path, node.get());
  parent.children.push_back(std::move(node));
  return path;
}

std::string FakeFileSystem::AddFile(const std::string& directory, std::string name, uint32_t attributes,
                                    uint64_t size) {
  Entry entry{std::move(name), {}};
  entry.details.attributes = attributes;
  entry.details.size = size;
  return Add(directory, std::move(entry));
}

std::string FakeFileSystem::AddDirectory(const std::string& directory, std::string name,
                                         uint32_t attributes) {
  return AddFile(directory, std::move(name), attributes, 0);
}

std::string FakeFileSystem::AddAlias(const std::string& directory, std::string name,
                                     const std::string& target) {
  Node& to = *FindOrThrow(target).Resolved();
  // The attributes are copied now, so later changes to the target's do not reach the alias. They
  // carry the directory bit that Open checks on the alias.
  const std::string path = AddDirectory(directory, std::move(name), to.entry.details.attributes);
  FindOrThrow(path).target = &to;
  return path;
}

void FakeFileSystem::SetUnreadable(const std::string& path, int error) {
  FindOrThrow(path).openError = error;
}

void FakeFileSystem::SetUndescribable(const std::string& path, int error) {
  FindOrThrow(path).describe_error = error;
}

void FakeFileSystem::SetListedAttributes(const std::string& path, uint32_t attributes) {
  Node& node = FindOrThrow(path);
  node.hasListedAttributes = true;
  node.listed_attributes = attributes;
}

std::unique_ptr<DirectoryReader> FakeFileSystem::Open(Node* node) {
  ++opens_;
  if (!node->IsDirectory()) {
    errno = ENOTDIR;
    return nullptr;
  }
  // The error is looked up on the node as named, before resolving: one set on an alias does not
  // affect its target, nor the other way round.
  if (node->openError != 0) {
    errno = node->openError;
    return nullptr;
  }
  return std::make_unique<Reader>(*this, *node->Resolved());
}

std::unique_ptr<DirectoryReader> FakeFileSystem::OpenDirectory(const std::string& path, bool) {
  if (path.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  int error = 0;
  Node* node = Find(path, error);
  if (node == nullptr) {
    // A failed lookup never gets to Open, which counts the other attempts, so it is counted here.
    ++opens_;
    errno = error;
    return nullptr;
  }
  return Open(node);
}

bool FakeFileSystem::DescribePath(const std::string& path, EntryDetails& details) {
  ++describes_;
  int error = 0;
  Node* node = Find(path, error);
  if (node == nullptr) {
    errno = error;
    return false;
  }
  if (node->describe_error != 0) {
    errno = node->describe_error;
    return false;
  }
  details = node->entry.details;
  return true;
}

}  // namespace quillon::platform
