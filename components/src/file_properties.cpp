#include "quillon/file_properties.h"

#include "quillon/file_time_to_date_time.h"
#include "quillon/platform/file_attributes.h"
#include "quillon/platform/file_time.h"
#include "quillon/rtl/file_name.h"
#include "quillon/rtl/path_syntax.h"

namespace quillon {
namespace {

// The attribute bits that have an element, in the order they are applied.
struct AttrMapping {
  uint16_t bit;
  TFAttrValues element;
};
constexpr AttrMapping kAttrMap[] = {
    {platform::FILE_ATTRIBUTE_READONLY, TFAttrValues::aReadOnly},
    {platform::FILE_ATTRIBUTE_HIDDEN, TFAttrValues::aHidden},
    {platform::FILE_ATTRIBUTE_SYSTEM, TFAttrValues::aSysFile},
    {platform::FILE_ATTRIBUTE_DIRECTORY, TFAttrValues::aDirectory},
    {platform::FILE_ATTRIBUTE_ARCHIVE, TFAttrValues::aArchive},
    {platform::FILE_ATTRIBUTE_TEMPORARY, TFAttrValues::aTemporary},
    {platform::FILE_ATTRIBUTE_COMPRESSED, TFAttrValues::aCompressed},
    {platform::FILE_ATTRIBUTE_OFFLINE, TFAttrValues::aOffline},
};

// The length of the UTF-8 sequence that begins with `lead`, or 1 for a byte that begins
// none (so a name that is not UTF-8 is counted byte by byte).
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// From the first "." on, at most four characters; a character is a whole UTF-8 sequence, so
// the extension never ends inside one.
std::string Extension(const std::string& name) {
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return "";
  size_t end = dot;
  for (int characters = 0; characters < 4 && end < name.size(); ++characters) {
    size_t length = SequenceLength(static_cast<unsigned char>(name[end]));
    if (end + length > name.size()) length = 1;
    for (size_t i = 1; i < length; ++i)
      if ((static_cast<unsigned char>(name[end + i]) & 0xC0) != 0x80) length = 1;
    end += length;
  }
  return name.substr(dot, end - dot);
}

}  // namespace

const rtl::TClass& TFileProperties::StaticClass() {
  using C = TFileProperties;
  const rtl::PropOptions date{.Type = &rtl::DateTimeTypeInfo()};
  static const rtl::TClass cls =
      rtl::ClassBuilder<C>("TFileProperties", &rtl::TComponent::StaticClass())
          .Property("About", &C::About, &C::SetAbout)
          .Property("Attribute", &C::Attribute, &C::SetNoneBool)
          .Property("FileName", &C::FileName, &C::SetNone)
          .Property("FileShortName", &C::FileShortName, &C::SetNone)
          .Property("FileExt", &C::FileExt, &C::SetNone)
          .Property("FilePath", &C::FilePath, &C::SetNone)
          .Property("FileSize", &C::FileSize, &C::SetNoneInt)
          .Property("FileLastWrite", &C::FileLastWrite, &C::SetNoneDt, date)
          .Property("FileCreation", &C::FileCreation, &C::SetNoneDt, date)
          .Property("FileLastAccess", &C::FileLastAccess, &C::SetNoneDt, date)
          .Property("Files", &C::Files, &C::SetFileName, rtl::PropOptions{.Type = &rtl::FileNameTypeInfo()})
          .Creatable()
          .Build();
  return cls;
}

TFileProperties::TFileProperties(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

void TFileProperties::SetFileName(const std::string& Value) {
  if (Value == files_) return;
  files_ = Value;
  SetFProp();
}

void TFileProperties::SetFProp() {
  platform::TSearchRec sr;
  if (platform::FindFirst(files_, platform::faAnyFile, sr) == 0) {
    const platform::WIN32_FIND_DATA& data = sr.FindData;
    // Every value is worked out before any is stored, so that a time stamp that cannot
    // become a date leaves all the results describing the same earlier entry.
    const rtl::TDateTime creation = FileTimeToDateTime(data.ftCreationTime);
    const rtl::TDateTime last_write = FileTimeToDateTime(data.ftLastWriteTime);
    const rtl::TDateTime last_access = FileTimeToDateTime(data.ftLastAccessTime);
    file_name_ = data.cFileName;
    file_short_name_ = data.cAlternateFileName;
    file_ext_ = Extension(file_name_);
    file_path_ = rtl::ExtractFilePath(files_);
    file_size_ = static_cast<int32_t>(data.nFileSizeLow);
    file_creation_ = creation;
    file_last_write_ = last_write;
    file_last_access_ = last_access;
    for (const AttrMapping& m : kAttrMap) GetFileAttribute(data, m.bit);
  }
  platform::FindClose(sr);
}

void TFileProperties::GetFileAttribute(const platform::WIN32_FIND_DATA& FindData, uint16_t Attr) {
  for (const AttrMapping& m : kAttrMap) {
    if (m.bit != Attr) continue;
    if ((FindData.dwFileAttributes & Attr) == Attr)
      attribute_.Include(m.element);
    else
      attribute_.Exclude(m.element);
    return;
  }
}

rtl::TDateTime TFileProperties::FileTimeToDateTime(const platform::FILETIME& FileTime) {
  return quillon::FileTimeToDateTime(FileTime);
}

}  // namespace quillon
