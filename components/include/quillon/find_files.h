// TFindFiles: walks a directory tree and collects every entry whose name matches a wildcard
// mask and whose attributes pass a filter.
//
//   TFindFiles finder(owner);
//   finder.SetSearchDir("/usr/share/doc");
//   finder.SetFileMask("*.gz");
//   finder.Execute();
//   for (int i = 0; i < finder.Count(); ++i) use(*finder.Files()->Items(i));
//
// Each directory gives first its accepted entries, in the directory's own order, then those
// of each of its subdirectories, depth first. Only entries whose attribute word lies wholly
// within the filter are accepted: read-only and archive always, hidden, system, volume-label
// and directory entries only with their switch, anything else never. Subdirectories are
// entered unless hidden or system, whatever the mask; links are never followed, and a
// directory that leads back to one of its ancestors is not entered again. Any depth is
// walked, with a bounded number of open descriptors, and paths longer than PATH_MAX are
// ordinary strings in the records.
//
// Walk hands out each accepted entry as it is found, in exactly Execute's order, keeping
// nothing of what it handed out, so a consumer can print results as they come and stop at
// any point:
//
//   finder.Walk([&](const quillon::FoundEntry& entry) {
//     return std::fputs(std::string(entry.path).append("\n").c_str(), stdout) >= 0;  // false stops
//   }, quillon::WalkDetail::kPathsOnly);
//
// With WalkDetail::kPathsOnly an entry is not examined unless the filter needs it to decide:
// the listing tells every attribute but read-only, which the filter always admits, so over
// POSIX no entry is. kRecords (what Execute uses) examines each accepted entry for its record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "quillon/components_export.h"
#include "quillon/found_file.h"
#include "quillon/platform/file_time.h"
#include "quillon/rtl/about_string.h"
#include "quillon/rtl/component.h"
#include "quillon/rtl/strings.h"

namespace quillon {

// One accepted entry as TFindFiles::Walk hands it out; valid only during the call.
struct QUILLON_COMPONENTS_EXPORT FoundEntry {
  std::string_view path;     // the full path, as FileNames would hold it
  std::string_view name;     // its last component
  const TFoundFile* record;  // its full record; null in a walk of WalkDetail::kPathsOnly
};

// What Walk learns of each accepted entry.
enum class WalkDetail { kRecords, kPathsOnly };

// Takes one accepted entry; false stops the walk at once.
using FoundVisitor = std::function<bool(const FoundEntry&)>;

class QUILLON_COMPONENTS_EXPORT TFindFiles : public rtl::TComponent {
  QUILLON_CLASS(TFindFiles)

 public:
  // SearchDir "/" ("C:\" on Windows), FileMask "*.*", all four switches off, both lists empty.
  explicit TFindFiles(rtl::TComponent* AOwner);
  ~TFindFiles() override;

  const rtl::TAboutString& About() const { return about_; }
  void SetAbout(const rtl::TAboutString& Value) { about_ = Value; }

  // The directory where the walk starts; with or without a trailing delimiter. Empty finds nothing.
  const std::string& SearchDir() const { return search_dir_; }
  void SetSearchDir(const std::string& Value);
  // The wildcard mask that names must match (quillon/platform/wildcard.h).
  const std::string& FileMask() const { return file_mask_; }
  void SetFileMask(const std::string& Value);

  // Switches that admit hidden, system, volume-label and directory entries as results.
  bool fsHidden() const { return hidden_; }
  void SetHidden(bool Value);
  bool fsSysFiles() const { return sys_files_; }
  void SetSysFile(bool Value);
  bool fsVolumeID() const { return volume_id_; }
  void SetVolumeId(bool Value);
  bool fsDirectory() const { return directory_; }
  void SetDirectory(bool Value);

  // The attribute filter the switches make: faReadOnly and faArchive, plus faHidden,
  // faSysFile, faVolumeID and faDirectory for each switch that is on.
  int32_t AttrMask() const { return attr_mask_; }

  // Number of paths the last Execute found; 0 before the first.
  int32_t Count() const { return count_; }

  // Full paths of the accepted entries, in the order found. Writing it hands the finder a
  // new list, which it fills and frees from then on (the one it held is freed); with none
  // (null), the next Execute makes a new one.
  rtl::TStringList* FileNames() const { return file_names_.get(); }
  void SetFileNames(std::unique_ptr<rtl::TStringList> Value) { file_names_ = std::move(Value); }

  // One record per accepted entry, in the order of FileNames. Writing it copies the records
  // of `Value` (TFoundFileList::Assign); writing the finder's own list changes nothing.
  TFoundFileList* Files() const { return files_.get(); }
  void SetFiles(const TFoundFileList* Value) { files_->Assign(Value); }

  // Runs one search, replacing the results of the previous one. Directories that cannot be
  // read are skipped without a word. A time stamp whose local date lies outside the years 1
  // to 9999 ends the search with EConvertError "Invalid argument to date encode"; Count,
  // FileNames and Files then hold the entries found before it.
  void Execute();

  // Walks the tree as Execute does (the same entries, order, filter and errors) but hands each
  // accepted entry to `visit` as it is found instead of keeping it; Count and the lists are
  // left alone. Memory does not grow with the number found. False when `visit` stopped it.
  // WalkDetail::kPathsOnly reads no time stamps, so no date error can end it.
  bool Walk(const FoundVisitor& visit, WalkDetail detail = WalkDetail::kRecords) const;

  // The threads a walk (Execute's or Walk's) reads folders on: 0 (the default) chooses from
  // the machine and the tree (the usable processors, one where the start has no folder to
  // share out), 1 walks sequentially. The results and their order are the same whatever it is.
  unsigned Threads() const { return threads_; }
  void SetThreads(unsigned Value) { threads_ = Value; }

  // The file-time conversion (quillon/file_time_to_date_time.h).
  static rtl::TDateTime FileTimeToDateTime(const platform::FILETIME& FileTime);

 private:
  void SetAttr();
  void FindFiles(const std::string& Path);

  rtl::TAboutString about_;
  std::string search_dir_;
  std::string file_mask_;
  bool hidden_ = false;
  bool sys_files_ = false;
  bool volume_id_ = false;
  bool directory_ = false;
  int32_t count_ = 0;
  std::unique_ptr<rtl::TStringList> file_names_;
  int32_t attr_mask_ = 0;
  std::unique_ptr<TFoundFileList> files_;
  unsigned threads_ = 0;
};

}  // namespace quillon
