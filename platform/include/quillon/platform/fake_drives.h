// A drives service made up by a test: any letters, kinds, labels, display names and icon
// indices, a mask with bits beyond "Z", queries that fail or raise, and a device change on
// demand. It counts the queries it answers, so a test can tell which were made.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "quillon/platform/drives.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

struct QUILLON_PLATFORM_EXPORT FakeDrive {
  uint32_t Type = DRIVE_FIXED;
  std::string Root;   // "" gives "X:\" for letter X
  std::string Label;  // with HasLabel false, the label query fails
  bool HasLabel = true;
  std::string DisplayName;  // "" gives DisplayNameOf(Label, Root, letter)
  int32_t Icon = kIconFixed;
};

class QUILLON_PLATFORM_EXPORT FakeDrives final : public Drives {
 public:
  FakeDrives();
  ~FakeDrives() override;
  FakeDrives(const FakeDrives&) = delete;
  FakeDrives& operator=(const FakeDrives&) = delete;

  // Adds or replaces the drive of an upper-case letter; Remove takes it away.
  void Set(char letter, FakeDrive drive);
  void Remove(char letter);
  const FakeDrive& Get(char letter) const { return drives_.at(letter); }
  // Bits set in every mask besides the drives' own (bits 26 to 31 name no letter).
  uint32_t ExtraMaskBits = 0;
  // The label query raises std::runtime_error.
  bool LabelRaises = false;
  // The display-name and icon queries fail.
  bool DisplayNameFails = false;
  bool IconFails = false;
  // The system small-icon list (empty: there is none).
  std::vector<std::vector<std::string>> IconNames = StandardSmallIconNames();

  // Makes the change descriptor readable, as a mount or an unmount would.
  void SignalChange();

  // How often each query was made.
  int TypeQueries = 0;
  int LabelQueries = 0;
  int DisplayNameQueries = 0;
  int IconQueries = 0;
  // The error mode, and every mode set, in order.
  uint32_t Mode = 0;
  std::vector<uint32_t> ModesSet;
  // The error mode in force during the last label query.
  uint32_t ModeDuringLabel = 0;

  uint32_t GetLogicalDrives() override;
  std::string RootPath(char letter) override;
  uint32_t GetDriveType(std::string_view root) override;
  bool GetVolumeLabel(std::string_view root, std::string& label) override;
  uint32_t SetErrorMode(uint32_t mode) override;
  bool GetDisplayName(std::string_view root, std::string& name) override;
  bool GetSmallIconIndex(std::string_view root, int32_t& index) override;
  const std::vector<std::vector<std::string>>& SmallIconNames() override { return IconNames; }
  int ChangeDescriptor() override { return event_fd_; }
  bool TakeChanges() override;

 private:
  const FakeDrive* Find(std::string_view root, char* letter = nullptr) const;
  std::map<char, FakeDrive> drives_;
  int event_fd_ = -1;
};

}  // namespace quillon::platform
