#include "quillon/platform/directory.h"

#include <atomic>

namespace quillon::platform {

namespace {
std::atomic<FileSystem*> installed{nullptr};
}  // namespace

FileSystem& CurrentFileSystem() {
  FileSystem* fileSystem = installed.load(std::memory_order_acquire);
  return fileSystem != nullptr ? *fileSystem : PosixFileSystem();
}

FileSystem* InstallFileSystem(FileSystem* fileSystem) {
  return installed.exchange(fileSystem, std::memory_order_acq_rel);
}

}  // namespace quillon::platform
