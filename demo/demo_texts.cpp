/*
 * Turns a found file, or the checksum and properties of a clicked one, into the strings the demo
 * shows. List rows are made anew whenever they are asked for, so their dates go through
 * TDateTexts, a small table that formats a date again only when its slot holds another. The detail
 * texts format their dates directly.
 */
#include "demo_texts.h"

#include <cstring>

#include "quillon/rtl/datetime.h"
#include "quillon/rtl/format.h"

namespace quillon::demo {

std::string RowAttributeText(const TFoundFile& file) {
  std::string text = "--------";
  if (file.ROnly) text[0] = 'R';
  if (file.Hidden) text[1] = 'H';
  if (file.SysFile) text[2] = 'S';
  if (file.VolumeId) text[3] = 'V';
  if (file.Directory) text[4] = 'D';
  if (file.Archive) text[5] = 'A';
  if (file.Temporary) text[6] = 'T';
  if (file.Compressed) text[7] = 'C';
  return text;
}

// The positions differ from RowAttributeText, as there is no volume letter: hidden plus archive
// gives "-H--A--" here and "-H---A--" there.
std::string DetailAttributeText(TFAttr attributes) {
  std::string text = "-------";
  if (attributes.Contains(TFAttrValues::aReadOnly)) text[0] = 'R';
  if (attributes.Contains(TFAttrValues::aHidden)) text[1] = 'H';
  if (attributes.Contains(TFAttrValues::aSysFile)) text[2] = 'S';
  if (attributes.Contains(TFAttrValues::aDirectory)) text[3] = 'D';
  if (attributes.Contains(TFAttrValues::aArchive)) text[4] = 'A';
  if (attributes.Contains(TFAttrValues::aTemporary)) text[5] = 'T';
  if (attributes.Contains(TFAttrValues::aCompressed)) text[6] = 'C';
  return text;
}

std::string CrcText(uint32_t crc) {
  // Widened without sign, so a value with the top bit set never shows as negative.
  return rtl::IntToStr(static_cast<int64_t>(uint64_t{crc}));
}

// The reference points into the table, so it holds only until another date falls into the same
// slot; copy the text before the next call.
const std::string& TDateTexts::Text(rtl::TDateTime date) {
  uint64_t key = 0;
  static_assert(sizeof key == sizeof date);
  std::memcpy(&key, &date, sizeof key);
  Slot& slot = slots_[(key ^ (key >> 29)) % slots_.size()];
  // The used flag tells an untouched slot from one holding a date whose bits are all zero, as both
  // have key 0.
  if (!slot.used || slot.key != key) {
    slot.text = settings_ ? rtl::DateTimeToStr(date, *settings_) : rtl::DateTimeToStr(date);
    slot.key = key;
    slot.used = true;
  }
  return slot.text;
}

RowTexts FoundFileRow(const TFoundFile& file, TDateTexts& dates) {
  // Each date text is copied into its own string before the next is looked up, so two dates
  // sharing a slot do not disturb each other.
  return RowTexts{file.Name,
                  {file.FullName, file.ShortName, rtl::IntToStr(file.Size), dates.Text(file.CreationDate),
                   dates.Text(file.LastWriteDate), dates.Text(file.LastAccessDate), RowAttributeText(file)}};
}

RowTexts FoundFileRow(const TFoundFile& file) {
  TDateTexts dates;
  return FoundFileRow(file, dates);
}

DetailTexts FileDetails(uint32_t crc, const TFileProperties& properties) {
  // Positional: every member is a string, so a swapped pair would compile and show under the wrong
  // label.
  return DetailTexts{CrcText(crc),
                     properties.FileShortName(),
                     properties.FilePath(),
                     properties.FileName(),
                     rtl::DateTimeToStr(properties.FileLastAccess()),
                     rtl::DateTimeToStr(properties.FileLastWrite()),
                     properties.FileExt(),
                     rtl::DateTimeToStr(properties.FileCreation()),
                     DetailAttributeText(properties.Attribute())};
}

}  // namespace quillon::demo
