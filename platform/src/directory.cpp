/*
 * Holds the process's replaceable file system service, constant-initialized with SystemFileSystem
 * as its built-in source, behind two plain access functions.
 */
#include "quillon/platform/directory.h"

#include "system_backend.h"

namespace quillon::platform {

namespace {
constinit ReplaceableService<FileSystem> installed_file_system{&SystemFileSystem};
}  // namespace

FileSystem& CurrentFileSystem() {
  return installed_file_system.Current();
}

FileSystem* InstallFileSystem(FileSystem* service) {
  return installed_file_system.Install(service);
}

}  // namespace quillon::platform
