// TFOperation: copies, moves, deletes or renames sets of files and folders by handing one
// request to the shell's file-operation service (quillon/platform/shell_file_operation.h).
//
//   TFOperation op(owner);
//   op.Source()->Add("/home/u/report.odt");
//   op.Distination()->Add("/media/usb/backup");
//   op.SetFlags({TOperationFlag::ofNoConfirmMkDir});
//   if (!op.Execute()) ...;
//
// The component adds no file logic of its own: it turns its properties into the request
// record. Source and Distination hold one path per line; a path may hold any character but
// NUL (commas included). An empty line ends the list the service receives: the lines after
// it are not part of the request.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "quillon/components_export.h"
#include "quillon/platform/shell_file_operation.h"
#include "quillon/rtl/about_string.h"
#include "quillon/rtl/component.h"
#include "quillon/rtl/properties.h"
#include "quillon/rtl/set.h"
#include "quillon/rtl/strings.h"

namespace quillon {

// The operation, and the service's function code each selects: oCopy 2, oDelete 3,
// oMove 1, oRename 4.
enum class TFileOperation : uint8_t { oCopy, oDelete, oMove, oRename };

// The service's options; each element turns on the one flag named beside it.
enum class TOperationFlag : uint8_t {
  ofAllowUndo,          // 0x0040: delete into the trash
  ofConfirmMouse,       // 0x0002: no effect
  ofFileOnly,           // 0x0080: a wildcard matches files only
  ofMultiDestFiles,     // 0x0001: one target per source
  ofNoConfimation,      // 0x0010: "yes" to every question
  ofNoConfirmMkDir,     // 0x0200: make a missing target folder unasked
  ofRenameOnCollision,  // 0x0008: "name (2).ext" when the name is taken
  ofSilent,             // 0x0004: no progress window
  ofSimpleProgress,     // 0x0100: progress without file names
  ofNoErrorUI,          // 0x0400: failures only in the result
};
// Bit n stands for the element of ordinal n.
using TOpFlag = rtl::TSet<TOperationFlag, uint16_t>;

class QUILLON_COMPONENTS_EXPORT TFOperation : public rtl::TComponent {
  QUILLON_CLASS(TFOperation)

 public:
  // Operation oCopy, Flags [ofAllowUndo, ofMultiDestFiles], both lists and the title empty.
  explicit TFOperation(rtl::TComponent* AOwner);
  ~TFOperation() override;

  const rtl::TAboutString& About() const { return about_; }
  void SetAbout(const rtl::TAboutString& Value) { about_ = Value; }

  // The paths to act on, one per line. Writing copies the lines of `Value` (Assign).
  rtl::TStrings* Source() const { return source_.get(); }
  void SetSourceFiles(const rtl::TStrings* Value);
  // The target folder, or with ofMultiDestFiles one target per source. Not sent for a
  // delete. Writing copies the lines of `Value`.
  rtl::TStrings* Distination() const { return distination_.get(); }
  void SetDestFiles(const rtl::TStrings* Value);

  TFileOperation Operation() const { return operation_; }
  void SetOperation(TFileOperation Value) { operation_ = Value; }
  TOpFlag Flags() const { return flags_; }
  void SetFlags(TOpFlag Value) { flags_ = Value; }
  // The title the progress window may show.
  const std::string& ProgressTitle() const { return progress_title_; }
  void SetProgressTitle(std::string Value) { progress_title_ = std::move(Value); }

  // Whether the last Execute came back with the user's cancel or a declined part.
  bool Aborted() const { return aborted_; }

  // Builds the request from the properties, hands it to the service and waits for it.
  // True when the service reports success (0), whatever it says about declined parts.
  // Changes no property. Raises nothing of its own; an exception while the request is
  // built (out of memory) reaches the caller, with every buffer freed.
  virtual bool Execute();

  // The service that Execute uses: `engine` (the caller keeps it alive), or with null the
  // platform's default.
  void SetEngine(platform::FileOperationEngine* engine) { engine_ = engine; }

  // The flag word that Execute sends for these flags and this operation.
  static platform::FILEOP_FLAGS ShellFlags(TOpFlag flags, TFileOperation operation);

 private:
  bool aborted_ = false;
  std::unique_ptr<rtl::TStringList> source_;
  std::unique_ptr<rtl::TStringList> distination_;
  TFileOperation operation_ = TFileOperation::oCopy;
  TOpFlag flags_;
  std::string progress_title_;
  rtl::TAboutString about_;
  platform::FileOperationEngine* engine_ = nullptr;
};

}  // namespace quillon

template <>
struct quillon::rtl::EnumNames<quillon::TFileOperation> {
  static constexpr std::string_view TypeName = "TFileOperation";
  static constexpr std::array<std::string_view, 4> Names = {"oCopy", "oDelete", "oMove", "oRename"};
};

template <>
struct quillon::rtl::EnumNames<quillon::TOperationFlag> {
  static constexpr std::string_view TypeName = "TOperationFlag";
  static constexpr std::array<std::string_view, 10> Names = {
      "ofAllowUndo",      "ofConfirmMouse",      "ofFileOnly", "ofMultiDestFiles", "ofNoConfimation",
      "ofNoConfirmMkDir", "ofRenameOnCollision", "ofSilent",   "ofSimpleProgress", "ofNoErrorUI"};
};
