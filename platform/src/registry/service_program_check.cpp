#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "quillon/platform/file_system_calls.h"
#include "quillon/platform/linux_registry_store.h"

namespace quillon::platform {
namespace {

// Why `path` (a folder, or the program itself) could be changed by someone other than root,
// or nothing when only root can change it.
std::optional<std::string> WhyNotRootOnly(const std::string& path, bool program) {
  struct stat st {};
  if (CurrentFileSystemCalls().FstatAt(AT_FDCWD, path.c_str(), &st, 0) != 0)
    return path + ": " + std::strerror(errno);
  if (program && !S_ISREG(st.st_mode)) return path + " is not a regular file";
  if (st.st_uid != 0) return path + " does not belong to root";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return path + " may be written by others than root";
  return std::nullopt;
}

// Checks `path` and every folder above it.
std::optional<std::string> WhyNotRootOnlyUpwards(std::string path) {
  if (auto why = WhyNotRootOnly(path, true)) return why;
  for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0; slash = path.rfind('/')) {
    path.resize(slash);
    if (auto why = WhyNotRootOnly(path, false)) return why;
  }
  return WhyNotRootOnly("/", false);
}

}  // namespace

std::optional<std::string> CheckRootOwnedProgram(const std::string& program) {
  if (program.empty() || program.front() != '/') return "the program's path is not absolute";
  // The path as given (a user could re-point a link in a folder of theirs) and the file it
  // leads to (a user could rewrite a file of theirs) must both be root's alone.
  if (auto why = WhyNotRootOnlyUpwards(program)) return why;
  const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(program.c_str(), nullptr), &::free);
  if (!resolved) return program + ": " + std::strerror(errno);
  return WhyNotRootOnlyUpwards(resolved.get());
}

}  // namespace quillon::platform
