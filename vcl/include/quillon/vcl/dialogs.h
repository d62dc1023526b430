// The framework's standard dialogs: a message box (MessageDlg) and the file-open dialog
// (TOpenDialog), shown with Qt's dialogs over the main form.
//
// Both go through one replaceable service, so that a test answers them without a screen:
//
//   struct Answers : DialogService { ... };  // records the request, returns the answer
//   Answers answers;
//   ScopedDialogService use(answers);
//   TOpenDialog dialog(nullptr); dialog.Execute();   // asks `answers`
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quillon/platform/replaceable_service.h"
#include "quillon/rtl/component.h"
#include "quillon/rtl/set.h"
#include "quillon/vcl_export.h"

namespace quillon::vcl {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp
};
using TMsgDlgButtons = rtl::TSet<TMsgDlgBtn, uint16_t>;

// What a dialog returns: which button closed it.
using TModalResult = int32_t;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

// Shows `Msg` in a message box of the type's icon and title with the given buttons, and
// waits until it is closed. Returns the button pressed (mrCancel when closed otherwise).
// HelpCtx names a help topic; there is no help system here, so it is passed on and unused.
QUILLON_VCL_EXPORT TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType,
                                           TMsgDlgButtons Buttons, int32_t HelpCtx);

// The file-open dialog. Filter holds "description|pattern" pairs, each joined to the next
// by "|" ("Texts (*.txt)|*.txt|All Files|*.*"); a pattern may list several masks split by
// ";". FilterIndex counts the pairs from 1 (0 and numbers past the last mean the first).
class QUILLON_VCL_EXPORT TOpenDialog : public rtl::TComponent {
  QUILLON_CLASS(TOpenDialog)

 public:
  explicit TOpenDialog(rtl::TComponent* AOwner);

  // The file the dialog starts at, and after Execute the full path the user chose. A name
  // with wildcards starts the dialog on no file, listing what the name matches.
  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string Value) { file_name_ = std::move(Value); }
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string Value) { filter_ = std::move(Value); }
  int32_t FilterIndex() const { return filter_index_; }
  void SetFilterIndex(int32_t Value) { filter_index_ = Value; }
  const std::string& InitialDir() const { return initial_dir_; }
  void SetInitialDir(std::string Value) { initial_dir_ = std::move(Value); }
  const std::string& Title() const { return title_; }
  void SetTitle(std::string Value) { title_ = std::move(Value); }

  // Shows the dialog and waits. True when the user confirmed a file: FileName holds its path
  // and FilterIndex the filter in use. False on cancel, with nothing changed.
  bool Execute();

 private:
  std::string file_name_;
  std::string filter_;
  int32_t filter_index_ = 1;
  std::string initial_dir_;
  std::string title_;
};

// The file-save dialog: the open dialog's settings, but the user may name a file that does not
// exist yet, and is asked before an existing one is chosen. The dialog service shows it through
// ShowOpenDialog, as a TOpenDialog that is a TSaveDialog.
class QUILLON_VCL_EXPORT TSaveDialog : public TOpenDialog {
  QUILLON_CLASS(TSaveDialog)

 public:
  explicit TSaveDialog(rtl::TComponent* AOwner) : TOpenDialog(AOwner) {}
};

// One "description|pattern" pair of a Filter.
struct QUILLON_VCL_EXPORT TFilterPair {
  std::string Description;
  std::vector<std::string> Masks;  // the pattern split at ";"
};
// The pairs of `filter`; a description without its pattern is left out.
QUILLON_VCL_EXPORT std::vector<TFilterPair> ParseFilter(const std::string& filter);

// The service that shows the standard dialogs. The built-in one uses Qt and needs a
// QApplication (without one, showing fails with Exception).
class QUILLON_VCL_EXPORT DialogService {
 public:
  virtual ~DialogService() = default;
  virtual TModalResult ShowMessage(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                   int32_t help_context) = 0;
  // Shows `dialog` as it is set up (a save dialog when it is a TSaveDialog); on confirmation
  // sets its FileName (and FilterIndex) and returns true.
  virtual bool ShowOpenDialog(TOpenDialog& dialog) = 0;
};

QUILLON_VCL_EXPORT DialogService& CurrentDialogService();
QUILLON_VCL_EXPORT DialogService* InstallDialogService(DialogService* service);
using ScopedDialogService = platform::ScopedService<&InstallDialogService>;

}  // namespace quillon::vcl
