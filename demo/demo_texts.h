// The texts the demo shows, made from what the components deliver and nothing else: no widget is
// involved, so they can be checked on their own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "quillon/file_properties.h"
#include "quillon/found_file.h"
#include "quillon/rtl/datetime.h"

namespace quillon::demo {

// Eight letters from a found file's flags, "-" where a flag is off: R (read-only), H (hidden),
// S (system), V (volume label), D (directory), A (archive), T (temporary), C (compressed).
std::string RowAttributeText(const TFoundFile& file);

// Seven letters from an attribute set, "-" where a member is missing: R, H, S, D, A, T, C (read-only,
// hidden, system, directory, archive, temporary, compressed). aOffline is not shown.
std::string DetailAttributeText(TFAttr attributes);

// A CRC-32 as an unsigned decimal number, 0 to 4294967295.
std::string CrcText(uint32_t crc);

// The texts of one list row: the caption (column 0) and the seven sub-items (columns 1 to 7).
struct RowTexts {
  std::string Caption;                  // Name
  std::array<std::string, 7> SubItems;  // FullName, ShortName, Size, three dates, attribute letters
};
// DateTimeToStr of the dates met last, remembered: a file's three dates are often one, and the files of
// a folder were often made together. For one thread.
class TDateTexts {
 public:
  // Texts under the process's format settings as they are when each date is first met.
  TDateTexts() = default;
  // Texts under these settings.
  explicit TDateTexts(rtl::TFormatSettings settings) : settings_(std::move(settings)) {}

  const std::string& Text(rtl::TDateTime date);
  // The settings given, or null for the process's.
  const rtl::TFormatSettings* Settings() const { return settings_ ? &*settings_ : nullptr; }

 private:
  std::optional<rtl::TFormatSettings> settings_;
  struct Slot {
    uint64_t key = 0;
    bool used = false;
    std::string text;
  };
  std::array<Slot, 256> slots_;
};

// A found file's row: the size as a signed 64-bit number, the dates through DateTimeToStr (so a time of
// exactly midnight shows the date alone).
RowTexts FoundFileRow(const TFoundFile& file);
RowTexts FoundFileRow(const TFoundFile& file, TDateTexts& dates);

// The texts of the detail labels for the file last clicked, in the order the labels are set.
struct DetailTexts {
  std::string Crc, ShortName, Path, Name, LastAccess, LastWrite, Ext, Creation, Attribute;
};
DetailTexts FileDetails(uint32_t crc, const TFileProperties& properties);

}  // namespace quillon::demo
