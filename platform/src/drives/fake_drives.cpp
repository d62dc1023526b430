/*
 * Serves drives from a map in memory in place of the system's, so that a test decides what exists
 * and sees what was asked. Set and Remove change the map without announcing it; SignalChange makes
 * the event descriptor readable and TakeChanges clears it. The type, label, name and icon queries
 * count their calls and find a drive by its exact root text.
 */
#include "quillon/platform/fake_drives.h"

#include <sys/eventfd.h>

#include <cstdint>

#include "drives/drive_table.h"
#include "quillon/platform/file_system_calls.h"

namespace quillon::platform {

// Non-blocking, so that TakeChanges returns at once when nothing was signalled.
FakeDrives::FakeDrives() : event_fd_(CurrentFileSystemCalls().EventFd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

FakeDrives::~FakeDrives() {
  if (event_fd_ >= 0) CurrentFileSystemCalls().Close(event_fd_);
}

void FakeDrives::Set(char letter, FakeDrive drive) {
  if (drive.Root.empty()) drive.Root = std::string(1, letter) + ":\\";
  drives_[letter] = std::move(drive);
}

void FakeDrives::Remove(char letter) {
  drives_.erase(letter);
}

void FakeDrives::SignalChange() {
  const uint64_t one = 1;
  if (event_fd_ >= 0) (void)!CurrentFileSystemCalls().Write(event_fd_, &one, sizeof one);
}

bool FakeDrives::TakeChanges() {
  // One read returns the sum of the signals and resets it: after three signals the first call
  // returns true and the next one false.
  uint64_t count = 0;
  return event_fd_ >= 0 && CurrentFileSystemCalls().Read(event_fd_, &count, sizeof count) == sizeof count &&
         count > 0;
}

const FakeDrive* FakeDrives::Find(std::string_view root, char* letter) const {
  for (const auto& [l, d] : drives_)
    if (d.Root == root) {
      if (letter) *letter = l;
      return &d;
    }
  return nullptr;
}

uint32_t FakeDrives::GetLogicalDrives() {
  // Starting from ExtraMaskBits lets the mask report a letter that has no drive behind it.
  uint32_t mask = ExtraMaskBits;
  for (const auto& [letter, d] : drives_)
    if (letter >= 'A' && letter <= 'Z') mask |= 1u << (letter - 'A');
  return mask;
}

std::string FakeDrives::RootPath(char letter) {
  const auto it = drives_.find(letter);
  return it == drives_.end() ? std::string() : it->second.Root;
}

uint32_t FakeDrives::GetDriveType(std::string_view root) {
  ++TypeQueries;
  const FakeDrive* d = Find(root);
  return d ? d->Type : DRIVE_NO_ROOT_DIR;
}

bool FakeDrives::GetVolumeLabel(std::string_view root, std::string& label) {
  ++LabelQueries;
  // Recorded before the throw, so the mode in force is known even when the query fails.
  ModeDuringLabel = Mode;
  if (LabelRaises) throw std::runtime_error("the fake's label query failed");
  const FakeDrive* d = Find(root);
  if (!d || !d->HasLabel) return false;
  label = d->Label;
  return true;
}

uint32_t FakeDrives::SetErrorMode(uint32_t mode) {
  ModesSet.push_back(mode);
  const uint32_t previous = Mode;
  Mode = mode;
  return previous;
}

bool FakeDrives::GetDisplayName(std::string_view root, std::string& name) {
  ++DisplayNameQueries;
  char letter = 0;
  const FakeDrive* d = Find(root, &letter);
  if (!d || DisplayNameFails) return false;
  name = d->DisplayName.empty() ? drives::DisplayNameOf(d->HasLabel ? d->Label : "", d->Root, letter)
                                : d->DisplayName;
  return true;
}

bool FakeDrives::GetSmallIconIndex(std::string_view root, int32_t& index) {
  ++IconQueries;
  const FakeDrive* d = Find(root);
  if (!d || IconFails) return false;
  index = d->Icon;
  return true;
}

}  // namespace quillon::platform
