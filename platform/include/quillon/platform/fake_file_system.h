// An in-memory file system for tests: it reports exactly the entries a test gives it, with
// any attribute word, size, times and names, and can refuse to list or examine any of them.
// Install it with ScopedFileSystem (directory.h).
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "quillon/platform/directory.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

class QUILLON_PLATFORM_EXPORT FakeFileSystem final : public FileSystem {
 public:
  // One entry as the fake reports it; `details.attributes` is the attribute word.
  struct Entry {
    std::string name;
    EntryDetails details;
  };

  // Starts with an empty root directory "/". Paths are taken from the root whether or not
  // they begin with "/"; empty and "." components are ignored, ".." goes up.
  FakeFileSystem();
  ~FakeFileSystem() override;

  // Appends an entry to the directory `directory`, which must exist (std::invalid_argument
  // otherwise). An entry whose attribute word has the directory bit can hold entries itself.
  // Returns the path of the new entry.
  std::string Add(const std::string& directory, Entry entry);
  // Shorthands: a file with the given attribute word and size, a directory (0x10 unless told).
  std::string AddFile(const std::string& directory, std::string name, uint32_t attributes = 0x20,
                      uint64_t size = 0);
  std::string AddDirectory(const std::string& directory, std::string name, uint32_t attributes = 0x10);
  // A directory entry that leads to the existing directory `target`, with its identity and
  // its entries, as a bind mount would (its reader may be a mount root; others opened from
  // their parent are not).
  std::string AddAlias(const std::string& directory, std::string name, const std::string& target);

  // Opening the directory `path` fails with `error`.
  void SetUnreadable(const std::string& path, int error = EACCES);
  // Examining the entry `path` fails with `error`, as for an entry that vanished after the
  // listing reported it.
  void SetUndescribable(const std::string& path, int error = ENOENT);
  // The listing reports this attribute word for the entry `path`, though examining it
  // reports its real one (a listing may know less than, or differ from, the entry).
  void SetListedAttributes(const std::string& path, uint32_t attributes);

  // How often directories were opened and entries examined, to show that a walk does no
  // more work than it must.
  int OpenCount() const { return opens_; }
  int DescribeCount() const { return describes_; }
  int IdQueryCount() const { return id_queries_; }

  // The fake has no links: `followLink` changes nothing.
  std::unique_ptr<DirectoryReader> OpenDirectory(const std::string& path, bool follow_link) override;
  bool DescribePath(const std::string& path, EntryDetails& details) override;

 private:
  struct Node;
  class Reader;
  Node* Find(const std::string& path, int& error) const;
  Node& FindOrThrow(const std::string& path) const;
  std::unique_ptr<DirectoryReader> Open(Node* node);

  std::unique_ptr<Node> root_;
  std::unordered_map<std::string, Node*> by_path_;
  uint64_t next_inode_ = 1;
  int opens_ = 0;
  int describes_ = 0;
  int id_queries_ = 0;
};

}  // namespace quillon::platform
