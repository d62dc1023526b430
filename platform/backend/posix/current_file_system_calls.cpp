/*
 * Holds the replaceable slot for the program's file-system calls: the system's own by default,
 * another service once one is installed.
 */
#include "quillon/platform/file_system_calls.h"

namespace quillon::platform {

namespace {
constinit ReplaceableService<FileSystemCalls> installed_calls{&SystemFileSystemCalls};
}  // namespace

FileSystemCalls& CurrentFileSystemCalls() {
  return installed_calls.Current();
}

FileSystemCalls* InstallFileSystemCalls(FileSystemCalls* service) {
  return installed_calls.Install(service);
}

}  // namespace quillon::platform
