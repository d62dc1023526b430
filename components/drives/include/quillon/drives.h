// The unit Drives: the drive pickers TDrivesComboBox and TDrivesListBox, the routines that
// list drives and paint one drive item, and the shared image list of the system's small
// drive icons. What a drive is on this system is the drives service's business
// (quillon/platform/drives.h): the root path of a letter is its mount point.
//
// The pickers hold nothing but a drive letter per item; captions and icons are worked out
// afresh, from live queries, every time an item is painted.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "quillon/drives_export.h"
#include "quillon/platform/shell_file_info.h"
#include "quillon/rtl/properties.h"
#include "quillon/rtl/set.h"
#include "quillon/rtl/strings.h"
#include "quillon/vcl/canvas.h"
#include "quillon/vcl/combo_box.h"
#include "quillon/vcl/imglist.h"
#include "quillon/vcl/list_box.h"

namespace quillon {

// Drive kinds; each ordinal is the drive type code the drives service gives for the kind.
enum class TDriveType : uint8_t {
  dtUnkNown,
  dtNonExisting,
  dtRemovable,
  dtFixed,
  dtRemote,
  dtCDROM,
  dtRamDisk
};
using TDrivesType = rtl::TSet<TDriveType, uint8_t>;
// The pickers' filter: every kind but dtUnkNown and dtNonExisting (124).
inline constexpr TDrivesType kDefaultDrivesType = TDrivesType::FromBits(124);

// Clears `List` and fills it with the letters ("C", "D", ...) of the drives whose type is in
// `DrivesType`, in alphabetical order. Bits of the drive mask beyond "Z" are never looked at.
QUILLON_DRIVES_EXPORT void ListDrives(rtl::TStrings* List, TDrivesType DrivesType);

// Paints the drive item `Text` (its letter) into `Rect` of `Canvas` with the canvas's brush,
// font and text colour: the fill, then the drive's small icon 2 pixels from the left edge
// (with DisplayIcons), then the caption at 22 pixels (4 without icons), one line, centred
// vertically, an ampersand drawn as itself. The caption is the shell's display name with
// DisplaySysName; else letter, ": " and, with DisplayLabel and for any drive but a removable
// one, the volume label (between "[" and "]" with DisplayBrackets); else letter and ": ".
// The label is asked with the error mode SEM_FAILCRITICALERRORS, and the mode in force is
// put back afterwards, also when the query fails or raises (a raising query gives an empty
// label). Sets no colour of its own.
QUILLON_DRIVES_EXPORT void DrawDriveItem(const std::string& Text, vcl::TCanvas* Canvas, vcl::TRect Rect,
                                         bool DisplayLabel, bool DisplaySysName, bool DisplayBrackets,
                                         bool DisplayIcons);

// The item height for `Font`: its text-metric height on the screen plus 1. The 16-pixel
// icon is not taken into account.
QUILLON_DRIVES_EXPORT int32_t ItemHeightForFont(vcl::TFont* Font);

// The shared image list over the system's small-icon list, made at the unit's start-up and
// freed at its shut-down (sharing its images, so the system's list survives); nullptr
// outside that time.
extern QUILLON_DRIVES_EXPORT vcl::TImageList* SmallIcon;
// What the start-up query of the system's small-icon list filled in and returned (the
// list's handle, 0 when there is none). Nothing reads them later.
extern QUILLON_DRIVES_EXPORT platform::SHFILEINFOA SFI;
extern QUILLON_DRIVES_EXPORT uintptr_t Ret;

namespace Drives {
// The unit's start-up: makes SmallIcon and registers the pickers for stored forms. Runs by
// itself when the program starts (before any Qt application exists); a package's start-up
// may call it again, which does nothing more.
QUILLON_DRIVES_EXPORT void Initialization();
// The unit's shut-down: frees SmallIcon. Runs by itself at program end; calling it before
// is harmless. (The unit's design-time Register is in the design-time library.)
QUILLON_DRIVES_EXPORT void Finalization();
}  // namespace Drives

// What the two pickers share: the display switches, the chosen drive, the filter, and how
// the list is refreshed and painted. Base is the framework's combo box or list box.
template <class Base>
class QUILLON_DRIVES_EXPORT TDrivePicker : public Base {
 public:
  using BaseControl = Base;

  // No behaviour in the control; read and written directly.
  const std::string& About() const { return about_; }
  void SetAbout(const std::string& v) { about_ = v; }
  bool DisplayBrackets() const { return display_brackets_; }
  bool DisplayIcons() const { return display_icons_; }
  bool DisplayLabel() const { return display_label_; }
  bool DisplaySysName() const { return display_sys_name_; }
  // Each stores the switch and repaints; the list stays as it is.
  void SetDisplayBrackets(bool v);
  void SetDisplayIcons(bool v);
  void SetDisplayLabel(bool v);
  void SetDisplaySysName(bool v);
  // The selected drive's letter; 0 until a drive is first selected.
  char Drive() const { return drive_; }
  // Selects the drive of letter `v` when it is listed (letter case ignored), sets Drive to
  // `v` as given, and calls the selection event (OnChange, OnClick) directly, also when the
  // drive was selected already. A letter not listed changes nothing.
  void SetDrive(char v);
  TDrivesType DrivesType() const { return drives_type_; }
  // Stores the filter and refreshes the list, also when it is the same filter.
  void SetDrivesType(TDrivesType v);
  // Rebuilds the list under DrivesType, keeping the selected drive when it is still listed,
  // else selecting the first; Drive follows. Raises no event. An empty list selects nothing
  // and leaves Drive as it was.
  void UpdateDrives();

  void Loaded() override;
  // The framework calls these (public here, so that a program or a test may too): the window
  // was made (UpdateDrives), the font changed (ItemHeight := ItemHeightForFont(Font)), an item
  // is to be painted (DrawDriveItem with the item's letter and the switches; State unused).
  void CreateWnd() override;
  void CMFontChanged(vcl::TMessage& Message) override;
  void DrawItem(int32_t Index, vcl::TRect Rect, vcl::TOwnerDrawState State) override;

 protected:
  explicit TDrivePicker(rtl::TComponent* AOwner);
  // The event SetDrive calls: OnChange of the combo box, OnClick of the list box.
  virtual const rtl::TNotifyEvent& SelectEvent() const = 0;
  // Drive := the selected item's letter, when one is selected.
  void TakeSelectedDrive();
  // Sets the filter without refreshing (construction).
  void SetDrivesTypeField(TDrivesType v) { drives_type_ = v; }

 private:
  std::string about_;
  bool display_brackets_ = false;
  bool display_icons_ = false;
  bool display_label_ = false;
  bool display_sys_name_ = false;
  char drive_ = 0;
  TDrivesType drives_type_;
};

// A combo box of drives. It refreshes its list each time it drops down (with AutoUpdate)
// and whenever the machine's drives change (WM_DEVICECHANGE), whatever AutoUpdate says.
class QUILLON_DRIVES_EXPORT TDrivesComboBox : public TDrivePicker<vcl::TCustomComboBox> {
  QUILLON_CLASS(TDrivesComboBox)

 public:
  explicit TDrivesComboBox(rtl::TComponent* AOwner);

  bool AutoUpdate() const { return auto_update_; }
  void SetAutoUpdate(bool v) { auto_update_ = v; }

  void WndProc(vcl::TMessage& Message) override;
  // The list is about to drop down: UpdateDrives with AutoUpdate, then OnDropDown.
  void DropDown() override;
  // The user chose an item: Drive := its letter (when one is selected), then OnChange.
  void Change() override;

 protected:
  const rtl::TNotifyEvent& SelectEvent() const override { return OnChange(); }

 private:
  bool auto_update_ = true;
};

// A list box of drives. It is refreshed only when its window is made, when DrivesType is
// set and when UpdateDrives is called; device changes leave it as it is.
class QUILLON_DRIVES_EXPORT TDrivesListBox : public TDrivePicker<vcl::TCustomListBox> {
  QUILLON_CLASS(TDrivesListBox)

 public:
  explicit TDrivesListBox(rtl::TComponent* AOwner);

  // The user chose an item: Drive := its letter (when one is selected), then OnClick.
  void Click() override;

 protected:
  const rtl::TNotifyEvent& SelectEvent() const override { return OnClick(); }
};

extern template class TDrivePicker<vcl::TCustomComboBox>;
extern template class TDrivePicker<vcl::TCustomListBox>;

}  // namespace quillon

template <>
struct quillon::rtl::EnumNames<quillon::TDriveType> {
  static constexpr std::string_view TypeName = "TDriveType";
  static constexpr std::array<std::string_view, 7> Names = {
      "dtUnkNown", "dtNonExisting", "dtRemovable", "dtFixed", "dtRemote", "dtCDROM", "dtRamDisk"};
};
