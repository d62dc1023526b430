#include "quillon/find_files.h"

#include <algorithm>
#include <memory>

#include "parallel_walk.h"
#include "quillon/file_time_to_date_time.h"
#include "quillon/platform/search.h"
#include "quillon/rtl/path_syntax.h"
#include "quillon/rtl/properties.h"
#include "tree_walk.h"

namespace quillon {

const rtl::TClass& TFindFiles::StaticClass() {
  using C = TFindFiles;
  static const rtl::TClass cls = rtl::ClassBuilder<C>("TFindFiles", &rtl::TComponent::StaticClass())
                                     .Property("About", &C::About, &C::SetAbout)
                                     .Property("SearchDir", &C::SearchDir, &C::SetSearchDir)
                                     .Property("FileMask", &C::FileMask, &C::SetFileMask)
                                     .Property("fsHidden", &C::fsHidden, &C::SetHidden)
                                     .Property("fsSysFiles", &C::fsSysFiles, &C::SetSysFile)
                                     .Property("fsVolumeID", &C::fsVolumeID, &C::SetVolumeId)
                                     .Property("fsDirectory", &C::fsDirectory, &C::SetDirectory)
                                     .Property("FileNames", &C::FileNames, nullptr)
                                     .Creatable()
                                     .Build();
  return cls;
}

TFindFiles::TFindFiles(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {
  SetFileMask("*.*");
  SetSearchDir(std::string(rtl::DefaultRootPath()));  // "C:\", or "/" standing for it
  attr_mask_ = platform::faAnyFile;
  SetAttr();
  file_names_ = std::make_unique<rtl::TStringList>();
  files_ = std::make_unique<TFoundFileList>();
}

TFindFiles::~TFindFiles() {
  files_.reset();
  file_names_.reset();
}

void TFindFiles::SetAttr() {
  if (!hidden_) attr_mask_ &= ~platform::faHidden;
  if (!sys_files_) attr_mask_ &= ~platform::faSysFile;
  if (!volume_id_) attr_mask_ &= ~platform::faVolumeID;
  if (!directory_) attr_mask_ &= ~platform::faDirectory;
}

void TFindFiles::SetSearchDir(const std::string& Value) {
  if (Value != search_dir_) search_dir_ = Value;
}

void TFindFiles::SetFileMask(const std::string& Value) {
  if (Value != file_mask_) file_mask_ = Value;
}

namespace {
// Stores a switch and keeps its bit in the mask in step; an unchanged value changes nothing,
// so the mask never counts a bit twice.
void SetSwitch(bool& stored, bool value, int32_t bit, int32_t& mask) {
  if (value == stored) return;
  stored = value;
  if (value)
    mask |= bit;
  else
    mask &= ~bit;
}
}  // namespace

void TFindFiles::SetHidden(bool Value) {
  SetSwitch(hidden_, Value, platform::faHidden, attr_mask_);
}
void TFindFiles::SetSysFile(bool Value) {
  SetSwitch(sys_files_, Value, platform::faSysFile, attr_mask_);
}
void TFindFiles::SetVolumeId(bool Value) {
  SetSwitch(volume_id_, Value, platform::faVolumeID, attr_mask_);
}
void TFindFiles::SetDirectory(bool Value) {
  SetSwitch(directory_, Value, platform::faDirectory, attr_mask_);
}

void TFindFiles::Execute() {
  if (!file_names_) file_names_ = std::make_unique<rtl::TStringList>();
  file_names_->Clear();
  files_->Clear();
  try {
    FindFiles(search_dir_);
  } catch (...) {
    // Each path is added after its record was built, so the two lists agree; Count follows.
    while (file_names_->Count() > files_->Count()) file_names_->Delete(file_names_->Count() - 1);
    count_ = files_->Count();
    throw;
  }
  count_ = file_names_->Count();
}

namespace {

// Keeps every record, its path in the list of names once the record is complete, so that a
// failed conversion leaves the two lists agreeing. The records it fills itself are made in
// blocks, as the parallel walk's workers make theirs, growing to a few hundred records each.
class KeepingSink final : public detail::TreeWalk::Sink {
 public:
  KeepingSink(rtl::TStringList& names, TFoundFileList& files) : names_(names), files_(files) {}
  TFoundFile& NextRecord() override {
    if (!block_ || block_->Full()) {
      capacity_ = block_ ? std::min<size_t>(capacity_ * 2, kMostPerBlock) : 16;
      block_ = std::make_shared<FoundFileBlock>(capacity_);
    }
    return block_->Next();
  }
  bool Accept(std::string_view path, std::string_view, TFoundFile*) override {
    names_.Add(std::string(path));
    block_->Keep();
    files_.AddBlock(block_, block_->Size() - 1, 1);
    return true;
  }
  bool KeepsPaths() const override { return true; }
  bool KeepsEverything() const override { return true; }
  // The paths go first: should the records fail to follow, Execute drops those left over.
  bool AcceptBlock(const std::shared_ptr<FoundFileBlock>& block, size_t first, size_t count,
                   std::vector<std::string>& paths) override {
    for (std::string& path : paths) names_.Add(std::move(path));
    files_.AddBlock(block, first, count);
    return true;
  }

 private:
  static constexpr size_t kMostPerBlock = 256;
  rtl::TStringList& names_;
  TFoundFileList& files_;
  std::shared_ptr<FoundFileBlock> block_;
  size_t capacity_ = 0;
};

class VisitingSink final : public detail::TreeWalk::Sink {
 public:
  explicit VisitingSink(const FoundVisitor& visit) : visit_(visit) {}
  TFoundFile& NextRecord() override { return record_; }
  bool Accept(std::string_view path, std::string_view name, TFoundFile* record) override {
    return visit_(FoundEntry{path, name, record});
  }

 private:
  const FoundVisitor& visit_;
  TFoundFile record_;  // one for every entry: nothing is kept
};

// Walks on the threads worth using; the sequential walk where one is all there is.
bool RunWalk(uint32_t attr_mask, const std::string& mask, bool examine, detail::TreeWalk::Sink& sink,
             const std::string& start, unsigned threads) {
  // Threads chosen here join only once the walk has gone on alone for a moment: a small
  // tree is done before they would have started.
  std::chrono::microseconds alone_for{0};
  if (threads == 0) {
    threads = detail::ParallelWalk::ThreadsFor();
    alone_for = detail::ParallelWalk::kAloneFor;
  }
  if (threads <= 1) return detail::TreeWalk(attr_mask, mask, examine, sink).Run(start);
  return detail::ParallelWalk(attr_mask, mask, examine, sink).Run(start, threads, alone_for);
}

}  // namespace

void TFindFiles::FindFiles(const std::string& Path) {
  KeepingSink sink(*file_names_, *files_);
  RunWalk(static_cast<uint32_t>(attr_mask_), file_mask_, /*examine=*/true, sink, Path, threads_);
}

bool TFindFiles::Walk(const FoundVisitor& visit, WalkDetail detail) const {
  VisitingSink sink(visit);
  return RunWalk(static_cast<uint32_t>(attr_mask_), file_mask_, detail == WalkDetail::kRecords, sink,
                 search_dir_, threads_);
}

rtl::TDateTime TFindFiles::FileTimeToDateTime(const platform::FILETIME& FileTime) {
  return quillon::FileTimeToDateTime(FileTime);
}

}  // namespace quillon
