#include "quillon/platform/directory.h"

namespace quillon::platform {

namespace {
constinit ReplaceableService<FileSystem> installed_file_system{&PosixFileSystem};
}  // namespace

FileSystem& CurrentFileSystem() {
  return installed_file_system.Current();
}

FileSystem* InstallFileSystem(FileSystem* service) {
  return installed_file_system.Install(service);
}

}  // namespace quillon::platform
