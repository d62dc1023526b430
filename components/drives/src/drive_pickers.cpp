/*
 * Implements both drive pickers on one template that keeps the list, the selected item and the
 * Drive letter in step. Each refresh goes through UpdateDrives, which refills the items with
 * ListDrives and restores the selection by its text; painting passes an item's letter and the
 * display switches to DrawDriveItem. User choices arrive through Change or Click, program choices
 * through SetDrive. The StaticClass functions describe the properties to the framework, and their
 * defaults have to agree with what the constructors set.
 */
#include "quillon/drives.h"

namespace quillon {

using vcl::TCustomComboBox;
using vcl::TCustomListBox;

// ---- TDrivePicker --------------------------------------------------------------------------------

template <class Base>
TDrivePicker<Base>::TDrivePicker(rtl::TComponent* AOwner) : Base(AOwner) {}

template <class Base>
void TDrivePicker<Base>::SetDisplayBrackets(bool v) {
  display_brackets_ = v;
  this->Invalidate();
}

template <class Base>
void TDrivePicker<Base>::SetDisplayIcons(bool v) {
  display_icons_ = v;
  this->Invalidate();
}

template <class Base>
void TDrivePicker<Base>::SetDisplayLabel(bool v) {
  display_label_ = v;
  this->Invalidate();
}

template <class Base>
void TDrivePicker<Base>::SetDisplaySysName(bool v) {
  display_sys_name_ = v;
  this->Invalidate();
}

// The stored letter can differ in case from the item: with "C" listed, SetDrive('c') selects it
// and Drive returns 'c' until TakeSelectedDrive next copies the item's own 'C'. Selection and
// field are both set before the event, so a handler reads the new drive.
template <class Base>
void TDrivePicker<Base>::SetDrive(char v) {
  const int32_t index = this->Items()->IndexOf(std::string(1, v));
  if (index < 0) return;
  this->SetItemIndex(index);
  drive_ = v;
  // Called directly, not through Change or Click.
  if (const rtl::TNotifyEvent& event = SelectEvent()) event(this);
}

template <class Base>
void TDrivePicker<Base>::SetDrivesType(TDrivesType v) {
  // Stored first, because UpdateDrives reads the filter from this field.
  drives_type_ = v;
  UpdateDrives();
}

// The selection is restored by text, since indexes shift when drives come or go. With C, D, E
// listed and E selected, losing D moves E from index 2 to 1 and it stays selected; losing E
// selects index 0, and Drive becomes 'C'.
template <class Base>
void TDrivePicker<Base>::UpdateDrives() {
  rtl::TStrings* items = this->Items();
  const int32_t selected = this->ItemIndex();
  // A copy, not a reference, because Clear below discards the items. With nothing selected it is
  // empty, matches no letter, and the first drive is chosen.
  const std::string remembered =
      selected >= 0 && selected < items->Count() ? items->Strings(selected) : std::string();
  items->Clear();
  ListDrives(items, drives_type_);
  if (items->Count() == 0) return;
  const int32_t found = items->IndexOf(remembered);
  this->SetItemIndex(found >= 0 ? found : 0);
  TakeSelectedDrive();
}

// Keeps the old letter when no item is selected, and raises no event, so callers decide whether
// one follows.
template <class Base>
void TDrivePicker<Base>::TakeSelectedDrive() {
  const int32_t index = this->ItemIndex();
  if (index < 0 || index >= this->Items()->Count()) return;
  const std::string& text = this->Items()->Strings(index);
  if (!text.empty()) drive_ = text[0];
}

template <class Base>
void TDrivePicker<Base>::Loaded() {
  Base::Loaded();
  // Goes through the full setter, so the selection event is raised here too when the letter is
  // listed.
  SetDrive(drive_);
}

template <class Base>
void TDrivePicker<Base>::CreateWnd() {
  Base::CreateWnd();
  // Follows the base call, so the list is filled once the window exists.
  UpdateDrives();
}

template <class Base>
void TDrivePicker<Base>::CMFontChanged(vcl::TMessage& Message) {
  Base::CMFontChanged(Message);
  this->SetItemHeight(ItemHeightForFont(this->Font()));
}

template <class Base>
void TDrivePicker<Base>::DrawItem(int32_t Index, vcl::TRect Rect, vcl::TOwnerDrawState) {
  // An owner-drawn control may be asked to paint index -1, for instance when it is empty; there is
  // no letter to fetch then.
  if (Index < 0 || Index >= this->Items()->Count()) return;
  DrawDriveItem(this->Items()->Strings(Index), this->Canvas(), Rect, display_label_, display_sys_name_,
                display_brackets_, display_icons_);
}

// The header declares these two instantiations extern, so the template's bodies are emitted here
// alone. A picker on another base needs a line in both places.
template class TDrivePicker<TCustomComboBox>;
template class TDrivePicker<TCustomListBox>;

namespace {

// The pickers' own properties, in declaration order, ahead of the inherited ones.
template <class C>
rtl::ClassBuilder<C>& OwnProperties(rtl::ClassBuilder<C>& b) {
  using Picker = TDrivePicker<typename C::BaseControl>;
  b.template Property<const std::string&, const std::string&>("About", &Picker::About, &Picker::SetAbout,
                                                              rtl::DefaultValue(std::string()));
  // Only the combo box has AutoUpdate; for the list box this statement is discarded at compile
  // time.
  if constexpr (requires { &C::AutoUpdate; })
    b.Property("AutoUpdate", &C::AutoUpdate, &C::SetAutoUpdate, rtl::DefaultValue(true));
  // A value equal to its default can be left out of a stored form, so the constructors must start
  // from these same values. The switch fields themselves begin as false, and the constructors turn
  // them on.
  b.template Property<bool, bool>("DisplayBrackets", &Picker::DisplayBrackets, &Picker::SetDisplayBrackets,
                                  rtl::DefaultValue(true))
      .template Property<bool, bool>("DisplayIcons", &Picker::DisplayIcons, &Picker::SetDisplayIcons,
                                     rtl::DefaultValue(true))
      .template Property<bool, bool>("DisplayLabel", &Picker::DisplayLabel, &Picker::SetDisplayLabel,
                                     rtl::DefaultValue(true))
      .template Property<bool, bool>("DisplaySysName", &Picker::DisplaySysName, &Picker::SetDisplaySysName,
                                     rtl::DefaultValue(true))
      // No default: a stored form always holds the drive.
      .template Property<char, char>("Drive", &Picker::Drive, &Picker::SetDrive)
      .template Property<TDrivesType, TDrivesType>("DrivesType", &Picker::DrivesType, &Picker::SetDrivesType,
                                                   rtl::DefaultValue(kDefaultDrivesType));
  return b;
}

// Names must be spelled exactly as in the lists below, including the odd capitals of
// "OnConTextPopup", which is compared literally and skipped when kHasContextPopup is false.
template <class C>
void PublishInherited(rtl::ClassBuilder<C>& b, std::initializer_list<const rtl::TClass*> sources,
                      std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (vcl::kHasContextPopup || name != "OnConTextPopup") b.Publish(vcl::FindPublishable(sources, name));
}

}  // namespace

// ---- TDrivesComboBox -----------------------------------------------------------------------------

const rtl::TClass& TDrivesComboBox::StaticClass() {
  // Built on the first call and kept, so the class has one address that registrations can point
  // to.
  static const rtl::TClass cls = [] {
    rtl::ClassBuilder<TDrivesComboBox> b("TDrivesComboBox", &TCustomComboBox::StaticClass());
    OwnProperties(b);
    PublishInherited(
        b, {&TCustomComboBox::PublishableProperties(), &TCustomComboBox::StaticClass()},
        {"Anchors",     "BiDiMode",       "Constraints",    "DragKind",   "ParentBiDiMode", "OnEndDock",
         "OnStartDock", "OnConTextPopup", "ImeMode",        "ImeName",    "Color",          "Ctl3D",
         "DragCursor",  "DragMode",       "DropDownCount",  "Enabled",    "Font",           "ParentColor",
         "ParentCtl3D", "ParentFont",     "ParentShowHint", "PopupMenu",  "ShowHint",       "TabOrder",
         "Visible",     "OnChange",       "OnClick",        "OnDblClick", "OnDragDrop",     "OnDragOver",
         "OnDropDown",  "OnEndDrag",      "OnEnter",        "OnExit",     "OnKeyDown",      "OnKeyPress",
         "OnKeyUp",     "OnStartDrag"});
    b.Method("UpdateDrives", &TDrivesComboBox::UpdateDrives);
    return b.Creatable().Build();
  }();
  return cls;
}

TDrivesComboBox::TDrivesComboBox(rtl::TComponent* AOwner) : TDrivePicker<TCustomComboBox>(AOwner) {
  SetStyle(vcl::TComboBoxStyle::csOwnerDrawFixed);
  // Sets the field directly: SetDrivesType would also query the drives and fill the list during
  // construction, a job left to CreateWnd.
  SetDrivesTypeField(kDefaultDrivesType);
  auto_update_ = true;
  SetDisplayIcons(true);
  SetDisplayBrackets(true);
  SetDisplayLabel(true);
  SetDisplaySysName(true);
  ListenToDeviceChanges();
}

void TDrivesComboBox::WndProc(vcl::TMessage& Message) {
  // Whatever its parameters and whatever AutoUpdate says.
  if (Message.Msg == vcl::WM_DEVICECHANGE) UpdateDrives();
  // The message still goes to the base after the refresh, so the control's normal handling is
  // kept.
  TCustomComboBox::WndProc(Message);
}

void TDrivesComboBox::DropDown() {
  // Refreshes before the base call raises OnDropDown, so a handler sees the current drives.
  if (auto_update_) UpdateDrives();
  TCustomComboBox::DropDown();
}

void TDrivesComboBox::Change() {
  // Drive is updated before the base raises OnChange, so a handler reads the new letter.
  TakeSelectedDrive();
  TCustomComboBox::Change();
}

// ---- TDrivesListBox ------------------------------------------------------------------------------

const rtl::TClass& TDrivesListBox::StaticClass() {
  static const rtl::TClass cls = [] {
    rtl::ClassBuilder<TDrivesListBox> b("TDrivesListBox", &TCustomListBox::StaticClass());
    OwnProperties(b);
    PublishInherited(b, {&TCustomListBox::PublishableProperties(), &TCustomListBox::StaticClass()},
                     {"Anchors",        "BiDiMode",       "Constraints",    "DragKind",
                      "ParentBiDiMode", "OnEndDock",      "OnStartDock",    "OnMouseWheelDown",
                      "OnMouseWheelUp", "OnConTextPopup", "ImeMode",        "ImeName",
                      "Align",          "BorderStyle",    "Color",          "Columns",
                      "Ctl3D",          "DragCursor",     "DragMode",       "Enabled",
                      "ExtendedSelect", "Font",           "IntegralHeight", "MultiSelect",
                      "ParentColor",    "ParentCtl3D",    "ParentFont",     "ParentShowHint",
                      "PopupMenu",      "ShowHint",       "TabOrder",       "Visible",
                      "OnClick",        "OnDblClick",     "OnDragDrop",     "OnDragOver",
                      "OnEndDrag",      "OnEnter",        "OnExit",         "OnKeyDown",
                      "OnKeyPress",     "OnKeyUp",        "OnStartDrag"});
    b.Method("UpdateDrives", &TDrivesListBox::UpdateDrives);
    return b.Creatable().Build();
  }();
  return cls;
}

TDrivesListBox::TDrivesListBox(rtl::TComponent* AOwner) : TDrivePicker<TCustomListBox>(AOwner) {
  SetStyle(vcl::TListBoxStyle::lbOwnerDrawFixed);
  // As in the combo box, the filter goes in without a refresh; the display setters below only
  // store and repaint.
  SetDrivesTypeField(kDefaultDrivesType);
  SetDisplayIcons(true);
  SetDisplayBrackets(true);
  SetDisplayLabel(true);
  SetDisplaySysName(true);
  // It hears of device changes like any window, and lets them pass: see the combo box.
  ListenToDeviceChanges();
}

void TDrivesListBox::Click() {
  // Taken before the base call, so that an OnClick handler finds Drive already matching the
  // selected item.
  TakeSelectedDrive();
  TCustomListBox::Click();
}

}  // namespace quillon
