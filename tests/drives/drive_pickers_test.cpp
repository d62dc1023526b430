// The combo box and the list box of drives on the fake drives service: construction, the
// refresh rule, SetDrive and its events, the display switches, AutoUpdate, device changes,
// font changes, painting through DrawItem, and stored forms.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QItemSelectionModel>

#include "quillon/drives.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/vcl/forms.h"
#include "support/fake_drive_set.h"

namespace quillon {
namespace {

using platform::DRIVE_FIXED;
using testing::FakeDriveSet;

// Counts the device-change messages that reach the control's window procedure.
template <class Picker>
class Counted : public Picker {
 public:
  explicit Counted(rtl::TComponent* owner) : Picker(owner) {}
  void WndProc(vcl::TMessage& m) override {
    // Counted before the base class handles the message, so the number tells what arrived, not
    // what the picker did with it.
    if (m.Msg == vcl::WM_DEVICECHANGE) ++device_changes;
    Picker::WndProc(m);
  }
  int device_changes = 0;
};

std::vector<std::string> Lines(const rtl::TStrings& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

template <class Picker>
class Pickers : public ::testing::Test {
 protected:
  Pickers() : picker_(nullptr) {
    // The selection event: OnChange of the combo box, OnClick of the list box.
    if constexpr (std::is_same_v<Picker, TDrivesComboBox>)
      picker_.SetOnChange([this](rtl::TObject* sender) { Event(sender); });
    else
      picker_.SetOnClick([this](rtl::TObject* sender) { Event(sender); });
  }
  // Copies Drive while the handler runs. Reading it after the call could not show whether Drive
  // was already up to date when the event was raised.
  void Event(rtl::TObject* sender) {
    EXPECT_EQ(sender, &picker_);
    ++events_;
    drive_seen_ = picker_.Drive();
  }
  // Gives the text of the selected item, or an empty string when ItemIndex is -1, so that no item
  // is asked for at a negative index.
  std::string Selected() const {
    const int32_t i = picker_.ItemIndex();
    return i < 0 ? std::string() : picker_.Items()->Strings(i);
  }
  // Selects item `index` as a user's click or choice does.
  void UserSelects(int32_t index);

  // Declared before picker_, so the fake service is there before the picker is built and is
  // destroyed after it. Keep this order.
  FakeDriveSet set_;
  Counted<Picker> picker_;
  int events_ = 0;
  char drive_seen_ = 0;
};

template <>
void Pickers<TDrivesComboBox>::UserSelects(int32_t index) {
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits the
  // signal itself once the index is in place.
  picker_.ComboBoxWidget()->setCurrentIndex(index);
  emit picker_.ComboBoxWidget()->activated(index);
}

template <>
void Pickers<TDrivesListBox>::UserSelects(int32_t index) {
  // The list box is driven through the selection model of its view. ClearAndSelect replaces the
  // old selection, so one item is selected afterwards. The view has to exist, so tests call
  // HandleNeeded first.
  QListView* view = picker_.ListWidget();
  view->selectionModel()->setCurrentIndex(view->model()->index(index, 0),
                                          QItemSelectionModel::ClearAndSelect);
}

using PickerTypes = ::testing::Types<TDrivesComboBox, TDrivesListBox>;
// Each TYPED_TEST below runs once for the combo box and once for the list box, so what it expects
// has to hold for both.
TYPED_TEST_SUITE(Pickers, PickerTypes);

TYPED_TEST(Pickers, StartEmptyAndFillWhenTheWindowIsMade) {
  auto& p = this->picker_;
  EXPECT_EQ(p.Drive(), 0);
  EXPECT_EQ(p.Items()->Count(), 0);
  EXPECT_TRUE(p.DisplayBrackets() && p.DisplayIcons() && p.DisplayLabel() && p.DisplaySysName());
  EXPECT_EQ(p.DrivesType(), kDefaultDrivesType);
  // TypeQueries counts the questions put to the fake service about drive types. Zero here shows
  // that construction alone does not look for drives; HandleNeeded below triggers the first fill.
  EXPECT_EQ(this->set_.drives.TypeQueries, 0) << "no list before the window";
  p.HandleNeeded();
  EXPECT_EQ(Lines(*p.Items()), (std::vector<std::string>{"C", "D", "E", "F", "G"}));
  EXPECT_EQ(this->Selected(), "C");
  EXPECT_EQ(p.Drive(), 'C');
  EXPECT_EQ(this->events_, 0) << "a refresh raises no event";
}

TYPED_TEST(Pickers, AFilterThatMatchesNothingSelectsNothing) {
  auto& p = this->picker_;
  // Set before the window is made, so the very first fill already finds no match and there is no
  // earlier selection to fall back on.
  p.SetDrivesType({TDriveType::dtNonExisting});
  p.HandleNeeded();
  EXPECT_EQ(p.Items()->Count(), 0);
  EXPECT_EQ(p.ItemIndex(), -1);
  EXPECT_EQ(p.Drive(), 0);
}

TYPED_TEST(Pickers, ARefreshKeepsTheSelectedDriveOrFallsBackToTheFirst) {
  auto& p = this->picker_;
  p.HandleNeeded();
  p.SetDrive('E');
  EXPECT_EQ(this->events_, 1);
  // The list goes from C D E F G to D E F G H, which moves E from index 2 to index 1. The
  // selection must therefore be found again by letter; keeping the index would select F.
  this->set_.drives.Set('H', {.Type = DRIVE_FIXED});
  this->set_.drives.Remove('C');
  p.UpdateDrives();
  EXPECT_EQ(this->Selected(), "E");
  EXPECT_EQ(p.Drive(), 'E');
  // With E gone the list is D F G H, and the selection falls back to its first item, D.
  this->set_.drives.Remove('E');
  p.UpdateDrives();
  EXPECT_EQ(this->Selected(), "D");
  EXPECT_EQ(p.Drive(), 'D');
  EXPECT_EQ(this->events_, 1) << "refreshes raise no event";
  for (char letter : {'D', 'F', 'G', 'H'}) this->set_.drives.Remove(letter);
  p.UpdateDrives();
  EXPECT_EQ(p.ItemIndex(), -1);
  EXPECT_EQ(p.Drive(), 'D') << "an empty list leaves Drive as it was";
}

TYPED_TEST(Pickers, SetDriveSelectsAListedLetterAndCallsTheEventEachTime) {
  auto& p = this->picker_;
  p.HandleNeeded();
  // Q is not in the list, so the call changes neither the selection nor Drive, and raises no
  // event.
  p.SetDrive('Q');
  EXPECT_EQ(p.Drive(), 'C');
  EXPECT_EQ(this->events_, 0);
  p.SetDrive('F');
  EXPECT_EQ(this->Selected(), "F");
  EXPECT_EQ(this->drive_seen_, 'F');
  p.SetDrive('F');
  EXPECT_EQ(this->events_, 2) << "also for the drive already selected";
  // The lookup finds item "E" for 'e', but Drive then returns 'e'. Code that compares Drive with
  // an item's text has to allow for the difference in case.
  p.SetDrive('e');
  EXPECT_EQ(this->Selected(), "E") << "the item list ignores letter case";
  EXPECT_EQ(p.Drive(), 'e') << "Drive takes the very letter passed";
}

TYPED_TEST(Pickers, SettingTheSameFilterRefreshes) {
  auto& p = this->picker_;
  p.HandleNeeded();
  this->set_.drives.Set('H', {.Type = DRIVE_FIXED});
  // Assigning an unchanged value is not skipped here: the list grows from five items to six
  // because H was added just before.
  p.SetDrivesType(p.DrivesType());
  EXPECT_EQ(p.Items()->Count(), 6);
}

TYPED_TEST(Pickers, DisplaySwitchesRepaintWithoutRefreshing) {
  auto& p = this->picker_;
  p.HandleNeeded();
  p.SetDrive('E');
  // The query count is noted and H is added so that a hidden refresh would show up twice, as
  // further type queries and as a sixth item.
  const int queries = this->set_.drives.TypeQueries;
  this->set_.drives.Set('H', {.Type = DRIVE_FIXED});
  p.SetDisplayIcons(false);
  p.SetDisplayBrackets(false);
  p.SetDisplayLabel(false);
  p.SetDisplaySysName(false);
  EXPECT_EQ(this->set_.drives.TypeQueries, queries);
  EXPECT_EQ(p.Items()->Count(), 5);
  EXPECT_EQ(this->Selected(), "E");
  EXPECT_FALSE(p.DisplayIcons() || p.DisplayBrackets() || p.DisplayLabel() || p.DisplaySysName());
}

TYPED_TEST(Pickers, AUsersChoiceSetsDriveBeforeTheEvent) {
  auto& p = this->picker_;
  p.HandleNeeded();
  // Index 3 of C D E F G is F.
  this->UserSelects(3);
  EXPECT_EQ(this->drive_seen_, 'F');
  EXPECT_EQ(p.Drive(), 'F');
  EXPECT_GE(this->events_, 1);
}

TYPED_TEST(Pickers, AFontChangeSetsTheItemHeight) {
  auto& p = this->picker_;
  // No window has been made at this point, so the item height has to follow the font without one.
  // The second, smaller font shows that the height is worked out again on each change, not just
  // raised.
  p.Font()->SetHeight(-20);
  EXPECT_EQ(p.ItemHeight(), ItemHeightForFont(p.Font()));
  p.Font()->SetHeight(-9);
  EXPECT_EQ(p.ItemHeight(), ItemHeightForFont(p.Font()));
}

TYPED_TEST(Pickers, ItemsArePaintedThroughTheDrivesRoutine) {
  auto& p = this->picker_;
  // The control needs a real size, or grab would have no rows to paint.
  p.SetBounds(0, 0, 200, 120);
  p.HandleNeeded();
  // Read after the window is made, so that queries from filling the list are not taken for queries
  // from painting.
  const int queries = this->set_.drives.DisplayNameQueries;
  const QImage image = p.Widget()->grab().toImage();
  EXPECT_FALSE(image.isNull());
  EXPECT_GT(this->set_.drives.DisplayNameQueries, queries) << "every painted item asks afresh";
}

TEST(DrivesComboBox, RefreshesOnDeviceChangesWhateverAutoUpdateSays) {
  FakeDriveSet set;
  Counted<TDrivesComboBox> combo(nullptr);
  Counted<TDrivesListBox> list(nullptr);
  // Turns off the refresh on dropping down, which leaves the device-change message as the one
  // thing that can bring H into this list.
  combo.SetAutoUpdate(false);
  combo.HandleNeeded();
  list.HandleNeeded();
  set.drives.Set('H', {.Type = DRIVE_FIXED});

  combo.ComboBoxWidget()->showPopup();
  EXPECT_EQ(combo.Items()->Count(), 5) << "AutoUpdate off: dropping down does not refresh";
  combo.ComboBoxWidget()->hidePopup();

  set.drives.SignalChange();
  set.drives.SignalChange();  // a burst may come out as one message
  // Signals are delivered through the event loop, so nothing is counted until events are handled.
  // The second round would let a late extra message show up in the counts below.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(combo.device_changes, 1);
  EXPECT_EQ(list.device_changes, 1) << "the list box hears of it too";
  EXPECT_EQ(combo.Items()->Count(), 6);
  EXPECT_EQ(list.Items()->Count(), 5) << "and lets it pass";

  // Perform calls the window procedure directly, so the count goes from 1 to 2 without handling
  // events.
  combo.Perform(vcl::WM_DEVICECHANGE, 0x8000, 1234);  // whatever its parameters
  EXPECT_EQ(combo.device_changes, 2);
}

TEST(DrivesComboBox, DroppingDownRefreshesBeforeOnDropDownWithAutoUpdate) {
  FakeDriveSet set;
  TDrivesComboBox combo(nullptr);
  int seen = 0;
  // The handler records the item count at the moment it runs: 6 means the refresh came first, 5
  // would mean it came later, and 0 that the handler was never called.
  combo.SetOnDropDown([&](rtl::TObject*) { seen = combo.Items()->Count(); });
  combo.HandleNeeded();
  set.drives.Set('H', {.Type = DRIVE_FIXED});
  combo.ComboBoxWidget()->showPopup();
  combo.ComboBoxWidget()->hidePopup();
  EXPECT_EQ(seen, 6);
}

TEST(DrivesComboBox, ChangeWithNothingSelectedLeavesDrive) {
  FakeDriveSet set;
  TDrivesComboBox combo(nullptr);
  combo.HandleNeeded();
  // Clears the selection, then runs the change path with no item to read a letter from. Drive
  // keeps the C it got from the first fill.
  combo.SetItemIndex(-1);
  emit combo.ComboBoxWidget()->activated(-1);
  EXPECT_EQ(combo.Drive(), 'C');
}

// A form that holds both pickers, with handlers bound by name.
class TDriveForm : public vcl::TForm {
  QUILLON_CLASS(TDriveForm)

 public:
  explicit TDriveForm(rtl::TComponent* owner) : vcl::TForm(owner) {}
  void ComboChange(rtl::TObject*) { ++changes; }
  void ListClick(rtl::TObject*) { ++clicks; }
  // Does nothing when called; it exists so that the name in the form text can be bound and written
  // out again.
  void ComboMenu(rtl::TObject*) {}
  int changes = 0, clicks = 0;
};

// Handler names in a form text, such as OnChange = ComboChange, are looked up among the methods
// registered here. A new handler has to be added to this list before a form text can name it.
const rtl::TClass& TDriveForm::StaticClass() {
  static const rtl::TClass cls = rtl::ClassBuilder<TDriveForm>("TDriveForm", &vcl::TForm::StaticClass())
                                     .Method("ComboChange", &TDriveForm::ComboChange)
                                     .Method("ListClick", &TDriveForm::ListClick)
                                     .Method("ComboMenu", &TDriveForm::ComboMenu)
                                     .Creatable()
                                     .Build();
  return cls;
}

// Drive comes before DrivesType in the combo box, so the letter is read before the filter that
// decides which drives are listed. The list box stores Q, a letter the fake service does not have,
// to cover the case of a drive that has gone.
constexpr std::string_view kForm = R"(object DriveForm: TDriveForm
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  object Combo: TDrivesComboBox
    Left = 8
    Top = 8
    Width = 200
    Height = 22
    About = 'drives'
    AutoUpdate = False
    DisplayBrackets = False
    Drive = 'E'
    DrivesType = [dtRemovable, dtFixed, dtRemote]
    OnConTextPopup = ComboMenu
    DropDownCount = 12
    OnChange = ComboChange
  end
  object List: TDrivesListBox
    Left = 8
    Top = 40
    Width = 200
    Height = 100
    DisplayIcons = False
    Drive = 'Q'
    Columns = 2
    OnClick = ListClick
  end
end
)";

TEST(DrivePickersForm, ReadsBackEqualAndReselectsTheStoredDrive) {
  FakeDriveSet set;
  rtl::RegisterClass(TDriveForm::StaticClass());
  TDriveForm form(nullptr);
  rtl::ReadComponentText(form, kForm);
  auto* combo = form.FindComponent<TDrivesComboBox>("Combo");
  auto* list = form.FindComponent<TDrivesListBox>("List");
  ASSERT_TRUE(combo && list);
  EXPECT_EQ(combo->Drive(), 'E');
  EXPECT_EQ(combo->Items()->Strings(combo->ItemIndex()), "E");
  // The stored filter leaves three of the five drives, and E is still among them.
  EXPECT_EQ(Lines(*combo->Items()), (std::vector<std::string>{"C", "D", "E"}));
  EXPECT_FALSE(combo->AutoUpdate());
  EXPECT_EQ(combo->DropDownCount(), 12);
  EXPECT_EQ(form.changes, 1) << "Loaded re-selected the stored drive and raised OnChange once";
  // Q is not found, so the list box stays on C, the first drive. Selecting C again still raises
  // OnClick, because SetDrive calls the event even for the drive already selected; hence one click
  // below.
  EXPECT_EQ(list->Drive(), 'C') << "a stored letter that is not listed is not taken up";
  EXPECT_EQ(form.clicks, 1) << "Loaded re-selected the drive the new window selected";
  EXPECT_EQ(list->Columns(), 2);

  // The written text is compared with a second round of reading and writing, not with kForm, which
  // need not match the writer's layout or its choice of defaults.
  const std::string text = rtl::WriteComponentText(form);
  EXPECT_NE(text.find("OnConTextPopup = ComboMenu"), std::string::npos) << text;
  TDriveForm again(nullptr);
  rtl::ReadComponentText(again, text);
  EXPECT_EQ(rtl::WriteComponentText(again), text);
}

TEST(DrivePickersForm, PublishTheirPropertiesInDeclarationOrder) {
  auto names = [](const rtl::TClass& cls) {
    std::vector<std::string> out;
    for (const rtl::TPropInfo* p : cls.Properties()) out.push_back(p->Name);
    return out;
  };
  const std::vector<std::string> combo = names(TDrivesComboBox::StaticClass());
  const std::vector<std::string> own = {"About",        "AutoUpdate",     "DisplayBrackets", "DisplayIcons",
                                        "DisplayLabel", "DisplaySysName", "Drive",           "DrivesType"};
  // The picker's own properties do not start the list, so positions are counted from About:
  // offsets 0 to 7 are the eight own ones, and 8 to 10 the next three.
  const auto about = std::find(combo.begin(), combo.end(), "About");
  ASSERT_NE(about, combo.end());
  EXPECT_EQ(std::vector<std::string>(about, about + 8), own);
  EXPECT_EQ(std::vector<std::string>(about + 8, about + 11),
            (std::vector<std::string>{"Anchors", "BiDiMode", "Constraints"}));
  EXPECT_EQ(combo.back(), "OnStartDrag");
  const std::vector<std::string> list = names(TDrivesListBox::StaticClass());
  EXPECT_EQ(std::count(list.begin(), list.end(), "AutoUpdate"), 0);
  EXPECT_EQ(std::count(list.begin(), list.end(), "OnConTextPopup"), 1);
  EXPECT_EQ(std::count(list.begin(), list.end(), "Anchors"), 1) << "published once, at its new place";
  EXPECT_NE(TDrivesComboBox::StaticClass().FindMethod("UpdateDrives"), nullptr) << "a published method";
  EXPECT_NE(TDrivesListBox::StaticClass().FindMethod("UpdateDrives"), nullptr);
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

TEST(DrivePickersForm, ADriveNotYetChosenIsStoredToo) {
  FakeDriveSet set;
  rtl::RegisterClass(TDriveForm::StaticClass());
  TDriveForm form(nullptr);
  // No parent is set; having the form as owner is enough for the combo box to be written with it.
  // No window is made either, so Drive is still zero.
  auto* combo = new TDrivesComboBox(&form);
  combo->SetName("Combo");
  const std::string text = rtl::WriteComponentText(form);
  // The zero character has no printable form, so it is written as the character code #0. The text
  // must also read back without error, which the second form checks.
  EXPECT_NE(text.find("Drive = #0"), std::string::npos) << text;
  TDriveForm again(nullptr);
  rtl::ReadComponentText(again, text);
  EXPECT_EQ(rtl::WriteComponentText(again).find("DrivesType"), std::string::npos)
      << "the default is left out";
}

}  // namespace
}  // namespace quillon
