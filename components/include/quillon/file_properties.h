// TFileProperties: looks one directory entry up the moment its path is assigned to Files
// and keeps what it found: name, extension, directory part of the path, size, three time
// stamps and attributes. The result properties accept writes and ignore them, so that a
// designer lists them and a stored form may hold them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "quillon/components_export.h"
#include "quillon/platform/search.h"
#include "quillon/rtl/about_string.h"
#include "quillon/rtl/component.h"
#include "quillon/rtl/datetime.h"
#include "quillon/rtl/properties.h"
#include "quillon/rtl/set.h"

namespace quillon {

// The attributes an entry may have; bit n of a TFAttr stands for ordinal n.
enum class TFAttrValues : uint8_t {
  aReadOnly,
  aHidden,
  aSysFile,
  aDirectory,
  aArchive,
  aCompressed,
  aTemporary,
  aOffline
};
using TFAttr = rtl::TSet<TFAttrValues, uint8_t>;

}  // namespace quillon

template <>
struct quillon::rtl::EnumNames<quillon::TFAttrValues> {
  static constexpr std::string_view TypeName = "TFAttrValues";
  static constexpr std::array<std::string_view, 8> Names = {
      "aReadOnly", "aHidden", "aSysFile", "aDirectory", "aArchive", "aCompressed", "aTemporary", "aOffline"};
};

namespace quillon {

class QUILLON_COMPONENTS_EXPORT TFileProperties : public rtl::TComponent {
  QUILLON_CLASS(TFileProperties)

 public:
  // Every text empty, FileSize 0, the three dates 0.0, Attribute empty.
  explicit TFileProperties(rtl::TComponent* AOwner);

  // Design-time text; no behaviour.
  const rtl::TAboutString& About() const { return about_; }
  void SetAbout(const rtl::TAboutString& value) { about_ = value; }

  // The path (or wildcard pattern) last assigned, exactly as assigned. Assigning a text that
  // differs (letter case counts) looks the entry up at once (SetFProp); the same text does
  // nothing.
  const std::string& Files() const { return files_; }
  void SetFileName(const std::string& Value);

  // The results of the last successful look-up; writes are ignored.
  TFAttr Attribute() const { return attribute_; }
  // The entry's name as the file system spells it.
  const std::string& FileName() const { return file_name_; }
  // The entry's short name; always empty here, since this system has none.
  const std::string& FileShortName() const { return file_short_name_; }
  // At most four characters of FileName from its first "." on (page.html gives .htm);
  // empty for a name without a dot.
  const std::string& FileExt() const { return file_ext_; }
  // The part of Files up to and including its last delimiter ("/"; on Windows "\", "/" or the
  // drive's ":"), empty when it has none (rtl::ExtractFilePath).
  const std::string& FilePath() const { return file_path_; }
  // The low 32 bits of the entry's size read as signed (3 GiB gives -1073741824).
  int32_t FileSize() const { return file_size_; }
  // Local time stamps of the entry.
  rtl::TDateTime FileLastWrite() const { return file_last_write_; }
  rtl::TDateTime FileCreation() const { return file_creation_; }
  rtl::TDateTime FileLastAccess() const { return file_last_access_; }

  void SetNone(const std::string&) {}
  void SetNoneInt(int32_t) {}
  void SetNoneBool(TFAttr) {}
  void SetNoneDt(rtl::TDateTime) {}

  // Looks up the first entry that Files names (a pattern's first match in the directory's
  // own order; no entry is skipped) and fills every result property from it. When nothing
  // is found, nothing changes. A time stamp that cannot become a date fails with
  // rtl::EConvertError and also changes nothing.
  void SetFProp();

  // Includes in Attribute the element that the attribute bit `Attr` maps to when every bit
  // of `Attr` is set in the entry's attribute word, and excludes it otherwise; a bit that
  // maps to no element changes nothing.
  void GetFileAttribute(const platform::WIN32_FIND_DATA& FindData, uint16_t Attr);

  // A UTC file time as local time: shifted by the time-zone rules in force at that instant,
  // split into calendar fields, then made a TDateTime. Fails with rtl::EConvertError
  // ("Invalid argument to date encode") when the local date is outside the years 1 to 9999
  // or the time cannot be split at all.
  static rtl::TDateTime FileTimeToDateTime(const platform::FILETIME& FileTime);

 private:
  rtl::TAboutString about_;
  std::string files_;
  TFAttr attribute_;
  std::string file_name_;
  std::string file_short_name_;
  std::string file_ext_;
  std::string file_path_;
  int32_t file_size_ = 0;
  rtl::TDateTime file_last_write_ = 0.0;
  rtl::TDateTime file_creation_ = 0.0;
  rtl::TDateTime file_last_access_ = 0.0;
};

}  // namespace quillon
