/*
 * Publishes the fields of a found entry's record to the runtime class system, and copies or resets
 * such a record. Assign and Clear list the fields by hand, so a new field has to be added to both,
 * or a copy would lack it and a cleared record would keep its old value.
 */
#include "quillon/found_file.h"

#include "quillon/rtl/properties.h"

namespace quillon {

const rtl::TClass& TFoundFile::StaticClass() {
  using C = TFoundFile;
  const rtl::PropOptions date{.Type = &rtl::DateTimeTypeInfo()};
  static const rtl::TClass cls = rtl::ClassBuilder<C>("TFoundFile", &rtl::TPersistent::StaticClass())
                                     .Field("Name", &C::Name)
                                     .Field("FullName", &C::FullName)
                                     .Field("ShortName", &C::ShortName)
                                     .Field("Size", &C::Size)
                                     .Field("CreationDate", &C::CreationDate, date)
                                     .Field("LastWriteDate", &C::LastWriteDate, date)
                                     .Field("LastAccessDate", &C::LastAccessDate, date)
                                     .Field("ROnly", &C::ROnly)
                                     .Field("Hidden", &C::Hidden)
                                     .Field("SysFile", &C::SysFile)
                                     .Field("VolumeId", &C::VolumeId)
                                     .Field("Directory", &C::Directory)
                                     .Field("Archive", &C::Archive)
                                     .Field("Compressed", &C::Compressed)
                                     .Field("Temporary", &C::Temporary)
                                     .Build();
  return cls;
}

void TFoundFile::Assign(const rtl::TPersistent* Source) {
  // A null source or one of another class goes to the base class before any field changes; past
  // this test the cast below is valid.
  if (Source == nullptr || !Source->Is<TFoundFile>()) {
    rtl::TPersistent::Assign(Source);
    return;
  }
  if (Source == this) return;
  // The strings are copied by value, so the two records share nothing afterwards;
  // TFoundFileList::Assign relies on this to build its own records.
  const auto& from = static_cast<const TFoundFile&>(*Source);
  Name = from.Name;
  FullName = from.FullName;
  ShortName = from.ShortName;
  Size = from.Size;
  CreationDate = from.CreationDate;
  LastWriteDate = from.LastWriteDate;
  LastAccessDate = from.LastAccessDate;
  Archive = from.Archive;
  Compressed = from.Compressed;
  Directory = from.Directory;
  Hidden = from.Hidden;
  ROnly = from.ROnly;
  SysFile = from.SysFile;
  Temporary = from.Temporary;
  VolumeId = from.VolumeId;
}

void TFoundFile::Clear() {
  Name.clear();
  FullName.clear();
  ShortName.clear();
  Size = 0;
  // The dates are reset to a parsed date, not to zero; day and month are equal, so their order in
  // the text does not matter.
  CreationDate = rtl::StrToDate("01/01/00");
  LastWriteDate = rtl::StrToDate("01/01/00");
  LastAccessDate = rtl::StrToDate("01/01/00");
  Archive = Compressed = Directory = Hidden = ROnly = SysFile = Temporary = VolumeId = false;
}

}  // namespace quillon
