// The object inspector over the pack's components, as a developer works it: lines typed into,
// picked from drop-downs, opened, and dialogs answered, with Trovix5 loaded as the designer
// loads it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "collection_editor.h"
#include "design_document.h"
#include "object_inspector.h"
#include "package_host.h"
#include "property_delegate.h"
#include "property_lines.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/rtl/path_syntax.h"
#include "quillon/rtl/properties.h"
#include "quillon/rtl/strings.h"
#include "quillon/vcl/dialogs.h"
#include "standard_controls.h"
#include "string_list_editor.h"
#include "support/temp_tree.h"

// Texts in failure messages as texts.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace {

using namespace quillon;
using designer::ObjectInspector;
using designer::PropertyLinesModel;
using designer::ValueEditor;

// Answers the dialogs as a user would, and remembers what they were asked.
struct Answers : vcl::DialogService {
  struct Message {
    std::string text;
    vcl::TMsgDlgType type;
    vcl::TMsgDlgButtons buttons;
  };
  // Answers OK whatever the buttons are. The last argument is neither named nor recorded.
  vcl::TModalResult ShowMessage(const std::string& text, vcl::TMsgDlgType type, vcl::TMsgDlgButtons buttons,
                                int32_t) override {
    messages.push_back({text, type, buttons});
    return vcl::mrOk;
  }
  // The request is recorded before the answer is given, so a cancelled dialog counts too and the
  // recorded name is the one the dialog started with, not the one chosen.
  bool ShowOpenDialog(vcl::TOpenDialog& dialog) override {
    opened.push_back({dialog.FileName(), dialog.Filter(), dialog.FilterIndex()});
    if (!choose) return false;
    dialog.SetFileName(*choose);
    return true;
  }
  struct OpenRequest {
    std::string file_name, filter;
    int32_t filter_index;
  };
  std::vector<Message> messages;
  std::vector<OpenRequest> opened;
  std::optional<std::string> choose;  // none: the user cancels
};

// The form's designer: handler names of its own, as a form's source holds them.
class FormDesigner : public designtime::IDesigner {
 public:
  // Keeps a pointer without owning it, so the root must outlive this designer.
  explicit FormDesigner(rtl::TComponent* root) : root_(root) {}
  rtl::TComponent* GetRoot() override { return root_; }
  // Counts first and then calls the hook, if a test has set one, so the hook already sees the new
  // count.
  void Modified() override {
    ++modified;
    if (on_modified) on_modified();
  }
  // Hands the names over unsorted, in the order they are stored. The sorted drop-downs in the
  // tests are therefore the inspector's work.
  void GetMethods(const designtime::TGetStrProc& Proc) override {
    for (const std::string& name : handlers) Proc(name);
  }
  // Accepts a name without checking it and appends it, so the newest handler is the last one in
  // the list.
  bool CreateMethod(const std::string& Name) override {
    handlers.push_back(Name);
    return true;
  }
  std::vector<std::string> handlers{"FormCreate", "DrivesChange", "ButtonClick"};
  // The tests compare exact numbers, so a change reported twice or a refusal reported as a change
  // shows up here.
  int modified = 0;
  std::function<void()> on_modified;

 private:
  rtl::TComponent* root_;
};

// The inspector alone, over components owned by a bare form and a designer that merely counts
// changes. Tests place components, select them, work the lines by keys and clicks, and then
// compare three places: the property of the object, the text of the line and the text in the open
// editor.
class ObjectInspectorTest : public testing::Test {
 protected:
  // Loading the package once for the suite spares each test from doing it. gtest runs this again
  // for the suite of the derived fixture further down, which is why the teardown leaves a null
  // pointer behind.
  static void SetUpTestSuite() {
    designer::RegisterStandardControls();
    package_host = new designer::PackageHost;
    package_host->Open(TROVIX5_FILE);
  }
  static void TearDownTestSuite() {
    delete package_host;
    package_host = nullptr;
  }

  // The inspector is given a size and shown because the tests send real mouse clicks to its
  // editors and drop-downs, which need a layout.
  ObjectInspectorTest() {
    form_.SetName("Form1");
    inspector_.SetDesigner(&designer_);
    inspector_.resize(420, 640);
    inspector_.show();
  }

  // The form owns the component, so callers never delete it. Names are given by hand here, unlike
  // on a document, and must be unique on the form.
  rtl::TComponent* Place(const char* class_name, const char* name) {
    const rtl::TClass* cls = rtl::FindClass(class_name);
    EXPECT_NE(cls, nullptr) << class_name;
    rtl::TComponent* c = cls->CreateComponent(&form_);
    c->SetName(name);
    return c;
  }
  void Select(std::vector<rtl::TPersistent*> selection) { inspector_.SetSelection(std::move(selection)); }

  PropertyLinesModel& Lines() { return inspector_.Lines(); }
  QTreeView& View() { return *inspector_.LinesView(); }
  // The value of the line at `path` ("Font.Size"), its lines above opened on the way.
  QModelIndex Line(const QString& path) { return Lines().FindPath(path).siblingAtColumn(1); }
  // Asks the model, not the open editor, so text typed but not yet applied does not appear here.
  QString Text(const QString& path) { return Lines().Text(Line(path)); }
  // Uses the index in the name column, because child lines hang under that one and not under the
  // value column.
  void Expand(const QString& path) { View().expand(Lines().FindPath(path)); }
  // Lists one level: the top lines without an argument, or the direct children of the given line.
  QStringList Names(const QModelIndex& parent = {}) {
    QStringList names;
    for (int row = 0; row < Lines().rowCount(parent); ++row)
      names << Lines().index(row, 0, parent).data().toString();
    return names;
  }
  // Makes the line current, which opens its editor.
  ValueEditor* Open(const QString& path) {
    const QModelIndex line = Line(path);
    EXPECT_TRUE(line.isValid()) << path.toStdString();
    View().setCurrentIndex(line);
    if (!View().indexWidget(line)) View().edit(line);  // current already, as a new selection leaves it
    // Null when the line has no editor. That is why the tests assert on the result before typing
    // into it.
    return qobject_cast<ValueEditor*>(View().indexWidget(line));
  }
  // The keys go to the editor's input as they would from a keyboard. They replace the old text
  // only while it is selected.
  static void Type(ValueEditor& editor, const QString& text) { QTest::keyClicks(editor.Input(), text); }
  static void Enter(ValueEditor& editor) { QTest::keyClick(editor.Input(), Qt::Key_Return); }
  static QStringList Items(ValueEditor& editor) {
    QStringList items;
    for (int i = 0; i < editor.ComboBox()->count(); ++i) items << editor.ComboBox()->itemText(i);
    return items;
  }
  // Opens the drop-down and clicks `value` in it.
  static void Pick(QComboBox& combo, const QString& value) {
    // findText gives -1 for a missing entry. The assertion then leaves this helper but not the
    // calling test, whose own checks go on.
    const int row = combo.findText(value);
    ASSERT_GE(row, 0) << value.toStdString();
    combo.showPopup();
    QAbstractItemView* list = combo.view();
    // A long list may have the row out of sight, and a click at its rectangle would then fall
    // outside the viewport.
    list->scrollTo(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
  }
  // Reads the property from the object itself, so a check does not depend on what the inspector
  // believes.
  static rtl::TValue Value(const rtl::TObject& object, const char* name) {
    return rtl::GetPropValue(object, name);
  }

  // A pointer, because the host is built when the suite starts rather than during static
  // initialisation.
  static inline designer::PackageHost* package_host = nullptr;
  rtl::TComponent form_{nullptr};  // frees the components after the inspector is gone
  FormDesigner designer_{&form_};
  Answers answers_;
  vcl::ScopedDialogService use_answers_{answers_};
  // Declared last, so it is destroyed first, while the dialog service, the designer and the form
  // it points to still exist.
  ObjectInspector inspector_;
};

TEST_F(ObjectInspectorTest, ARefusedValueIsToldAndTheValueStaysAndShowsAgain) {
  rtl::TComponent* crc = Place("TCRC", "CRC1");
  Select({crc});
  ValueEditor* editor = Open("InitValue");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Text(), "4294967295");
  Type(*editor, "abc");  // replaces the text, which opening the editor selected
  Enter(*editor);
  ASSERT_EQ(answers_.messages.size(), 1u);
  EXPECT_EQ(answers_.messages[0].text, "'abc' is not a valid integer value");
  EXPECT_EQ(answers_.messages[0].type, vcl::TMsgDlgType::mtError);
  EXPECT_EQ(answers_.messages[0].buttons, vcl::TMsgDlgButtons{vcl::TMsgDlgBtn::mbOK});
  EXPECT_EQ(rtl::ValueAsInt(Value(*crc, "InitValue")), 4294967295);
  EXPECT_EQ(editor->Text(), "4294967295");
  // A refused value is no change, so the designer must not hear of it.
  EXPECT_EQ(designer_.modified, 0);

  Type(*editor, "255");  // Enter selected the text again
  EXPECT_EQ(rtl::ValueAsInt(Value(*crc, "InitValue")), 4294967295) << "applied before Enter";
  Enter(*editor);
  EXPECT_EQ(rtl::ValueAsInt(Value(*crc, "InitValue")), 255);
  EXPECT_EQ(Text("InitValue"), "255");
  EXPECT_EQ(designer_.modified, 1);
  EXPECT_EQ(answers_.messages.size(), 1u);
}

// Each case names a component, a line, the text typed and the message expected. They cover a
// number out of range, a name already taken, a name that is no identifier, and unknown names for
// an enumeration and a Boolean.
TEST_F(ObjectInspectorTest, EveryKindOfRefusalIsToldAndChangesNothing) {
  rtl::TComponent* finder = Place("TFindFiles", "FindFiles1");
  rtl::TComponent* crc = Place("TCRC", "CRC1");
  rtl::TComponent* op = Place("TFOperation", "FOperation1");
  const std::vector<std::tuple<rtl::TComponent*, const char*, const char*, const char*>> cases = {
      {crc, "InitValue", "-1", "Value must be between 0 and 4294967295"},
      {finder, "Name", "CRC1", "A component named CRC1 already exists"},
      {finder, "Name", "Find Files", "Component name \"Find Files\" is not a valid identifier"},
      {op, "Operation", "oFly", "Invalid property value"},
      {finder, "fsHidden", "Maybe", "Invalid property value"},
  };
  for (const auto& [component, line, text, message] : cases) {
    // Emptied for each case, so that the first message is the one this case caused.
    answers_.messages.clear();
    Select({component});
    // The starting value differs from line to line, so it is read rather than written into the
    // table.
    const QString before = Text(line);
    ValueEditor* editor = Open(line);
    ASSERT_NE(editor, nullptr) << line;
    // Selects the old text explicitly, so the typed text replaces it in a drop-down as well as in
    // a plain line.
    editor->SelectAll();
    Type(*editor, text);
    Enter(*editor);
    ASSERT_EQ(answers_.messages.size(), 1u) << line << " " << text;
    EXPECT_EQ(answers_.messages[0].text, message);
    EXPECT_EQ(Text(line), before);
    // The line and its open editor are separate texts, and both must fall back to the old value.
    EXPECT_EQ(editor->Text(), before);
  }
  EXPECT_EQ(finder->Name(), "FindFiles1");
  EXPECT_EQ(designer_.modified, 0);
}

TEST_F(ObjectInspectorTest, EscapePutsTheTextBackArrowsStepBetweenLinesAndTheWheelChangesNoValue) {
  rtl::TComponent* finder = Place("TFindFiles", "FindFiles1");
  Select({finder});
  ValueEditor* mask = Open("FileMask");
  ASSERT_NE(mask, nullptr);
  Type(*mask, "*.txt");
  QTest::keyClick(mask->Input(), Qt::Key_Escape);
  EXPECT_EQ(mask->Text(), "*.*");
  Type(*mask, "*.log");
  QTest::keyClick(mask->Input(), Qt::Key_Down);  // applies, then moves on
  EXPECT_EQ(rtl::ValueAsString(Value(*finder, "FileMask")), "*.log");
  // FileNames follows FileMask in the sorted list, so Down moved exactly one line.
  EXPECT_EQ(Lines().Path(View().currentIndex()), "FileNames");
  View().setCurrentIndex(Line("Name"));
  QTest::keyClick(qobject_cast<ValueEditor*>(View().indexWidget(Line("Name")))->Input(), Qt::Key_Up);
  EXPECT_EQ(Lines().Path(View().currentIndex()), "fsVolumeID");
  ValueEditor* volume = qobject_cast<ValueEditor*>(View().indexWidget(Line("fsVolumeID")));
  ASSERT_NE(volume, nullptr);
  QTest::keyClick(volume->Input(), Qt::Key_Up);  // a drop-down keeps its value and moves on too
  EXPECT_FALSE(rtl::ValueAsInt(Value(*finder, "fsVolumeID")));
  EXPECT_EQ(Lines().Path(View().currentIndex()), "fsSysFiles");
  ValueEditor* sys = qobject_cast<ValueEditor*>(View().indexWidget(Line("fsSysFiles")));
  ASSERT_NE(sys, nullptr);
  // An angle of -120 is one notch of the wheel downwards. On a plain QComboBox that would step
  // from False to True.
  QWheelEvent wheel(QPointF(5, 5), sys->ComboBox()->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(sys->ComboBox(), &wheel);
  EXPECT_FALSE(rtl::ValueAsInt(Value(*finder, "fsSysFiles")));
  // The one change is the mask applied by the Down key; Escape, Up and the wheel added none.
  EXPECT_EQ(designer_.modified, 1);
}

TEST_F(ObjectInspectorTest, TextIsAppliedOnEnterOnLeavingTheLineOrAtEachKeyForAutoUpdateLines) {
  rtl::TComponent* finder = Place("TFindFiles", "FindFiles1");
  Select({finder});
  // Sorted without regard to case: a plain comparison of characters would put the names beginning
  // with fs after Tag.
  EXPECT_EQ(Names(), (QStringList{"About", "FileMask", "FileNames", "fsDirectory", "fsHidden", "fsSysFiles",
                                  "fsVolumeID", "Name", "SearchDir", "Tag"}));
  ValueEditor* mask = Open("FileMask");
  ASSERT_NE(mask, nullptr);
  Type(*mask, "*.txt");
  // Typed but not applied: the property keeps its old value while the editor shows the new text.
  EXPECT_EQ(rtl::ValueAsString(Value(*finder, "FileMask")), "*.*");
  View().setCurrentIndex(Line("SearchDir"));  // leaving the line applies it
  EXPECT_EQ(rtl::ValueAsString(Value(*finder, "FileMask")), "*.txt");
  EXPECT_EQ(designer_.modified, 1);

  rtl::TComponent* props = Place("TFileProperties", "FileProperties1");
  Select({props});
  ValueEditor* files = Open("Files");  // a TFileName: paAutoUpdate
  ASSERT_NE(files, nullptr);
  Type(*files, "/e");
  EXPECT_EQ(rtl::ValueAsString(Value(*props, "Files")), "/e");
  // One change from the mask and one for each of the two keys "/" and "e", which makes three.
  EXPECT_EQ(designer_.modified, 3);
  Enter(*files);  // nothing left to apply
  EXPECT_EQ(designer_.modified, 3);
  EXPECT_TRUE(answers_.messages.empty());
}

TEST_F(ObjectInspectorTest, EnumerationsAndBooleansArePickedFromSortedDropDowns) {
  rtl::TComponent* op = Place("TFOperation", "FOperation1");
  rtl::TComponent* finder = Place("TFindFiles", "FindFiles1");
  Select({op});
  ValueEditor* editor = Open("Operation");
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor->ComboBox(), nullptr);
  EXPECT_EQ(Items(*editor), (QStringList{"oCopy", "oDelete", "oMove", "oRename"}));
  Pick(*editor->ComboBox(), "oMove");
  // The property holds the value's position in the enumeration, counted from 0: oMove is 2.
  EXPECT_EQ(rtl::ValueAsInt(Value(*op, "Operation")), 2);
  EXPECT_EQ(Text("Operation"), "oMove");
  EXPECT_EQ(designer_.modified, 1);

  Select({finder});
  ValueEditor* hidden = Open("fsHidden");
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(Items(*hidden), (QStringList{"False", "True"}));
  Pick(*hidden->ComboBox(), "True");
  EXPECT_TRUE(rtl::ValueAsInt(Value(*finder, "fsHidden")));
}

TEST_F(ObjectInspectorTest, ASetOpensIntoMembersThatToggleOneByOne) {
  rtl::TComponent* op = Place("TFOperation", "FOperation1");
  Select({op});
  EXPECT_EQ(Text("Flags"), "[ofAllowUndo,ofMultiDestFiles]");
  // The text of a set cannot be typed; it changes through the member lines below it.
  EXPECT_FALSE(Lines().flags(Line("Flags")) & Qt::ItemIsEditable);
  Expand("Flags");
  const QModelIndex flags = Lines().FindPath("Flags");
  ASSERT_TRUE(View().isExpanded(flags));
  EXPECT_EQ(Names(flags),
            (QStringList{"ofAllowUndo", "ofConfirmMouse", "ofFileOnly", "ofMultiDestFiles", "ofNoConfimation",
                         "ofNoConfirmMkDir", "ofRenameOnCollision", "ofSilent", "ofSimpleProgress",
                         "ofNoErrorUI"}));  // the enumeration's order
  ValueEditor* silent = Open("Flags.ofSilent");
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(silent->Text(), "False");
  Pick(*silent->ComboBox(), "True");
  // One bit for each member in the enumeration's order: ofAllowUndo is bit 0, ofMultiDestFiles bit
  // 3 and ofSilent bit 7, so the value is 1 + 8 + 128 = 137.
  EXPECT_EQ(rtl::ValueAsInt(Value(*op, "Flags")), 0b1000'1001);
  EXPECT_EQ(Text("Flags"), "[ofAllowUndo,ofMultiDestFiles,ofSilent]");
  EXPECT_EQ(Text("Flags.ofSilent"), "True");
  Pick(*Open("Flags.ofAllowUndo")->ComboBox(), "False");
  // Taking out bit 0 leaves the other two members as they were, since a member line changes its
  // own bit alone.
  EXPECT_EQ(Text("Flags"), "[ofMultiDestFiles,ofSilent]");
}

TEST_F(ObjectInspectorTest, AFileNameIsChosenInTheAnsweredFileDialogOrLeftOnCancel) {
  test::TempTree tree;
  // Real content, so that the checksum shown on another line becomes something other than 0 once
  // the file is chosen.
  const std::string file = tree.WriteFile("data.bin", "123456789");
  rtl::TComponent* crc = Place("TCRC", "CRC1");
  Select({crc});
  ValueEditor* editor = Open("FileName");
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor->EllipsisButton(), nullptr);
  // The name may be typed as well as chosen, unlike the About line, whose input is read-only.
  EXPECT_FALSE(editor->LineEdit()->isReadOnly());
  QTest::mouseClick(editor->EllipsisButton(), Qt::LeftButton);  // cancelled
  ASSERT_EQ(answers_.opened.size(), 1u);
  // With an empty property the dialog starts at the mask instead of a file.
  EXPECT_EQ(answers_.opened[0].file_name, "*.*");
  EXPECT_EQ(answers_.opened[0].filter, "All Files |*.*");
  EXPECT_EQ(answers_.opened[0].filter_index, 0);
  EXPECT_EQ(rtl::ValueAsString(Value(*crc, "FileName")), "");
  // Cancelling leaves the property as it was and reports nothing to the designer.
  EXPECT_EQ(designer_.modified, 0);

  answers_.choose = file;
  QTest::mouseClick(editor->EllipsisButton(), Qt::LeftButton);
  EXPECT_EQ(rtl::ValueAsString(Value(*crc, "FileName")), file);
  EXPECT_EQ(Text("FileName"), QString::fromStdString(file));
  EXPECT_EQ(editor->Text(), QString::fromStdString(file));
  EXPECT_EQ(Text("CRC"), QString::number(rtl::ValueAsInt(Value(*crc, "CRC"))));  // the other lines read again
  EXPECT_NE(Text("CRC"), "0");
  EXPECT_EQ(designer_.modified, 1);
  QTest::mouseClick(editor->EllipsisButton(), Qt::LeftButton);
  EXPECT_EQ(answers_.opened.back().file_name, file);  // the dialog starts at the current value
}

TEST_F(ObjectInspectorTest, TheAboutLineCannotBeTypedAndShowsTheVersionMessage) {
  rtl::TComponent* finder = Place("TFindFiles", "FindFiles1");
  rtl::TComponent* crc = Place("TCRC", "CRC1");
  for (const auto& [component, first_line] :
       {std::pair{finder, "TFindFiles v1.0"}, std::pair{crc, "TCRC v1.0"}}) {
    // Cleared for each component, because the first message is compared with that component's own
    // text.
    answers_.messages.clear();
    Select({component});
    EXPECT_EQ(Text("About"), "About...");
    ValueEditor* about = Open("About");
    ASSERT_NE(about, nullptr);
    ASSERT_NE(about->EllipsisButton(), nullptr);
    EXPECT_TRUE(about->LineEdit()->isReadOnly());
    // Keys and Enter on the read-only text must neither change it nor raise a message; the count
    // after the click would show one.
    Type(*about, "x");
    Enter(*about);
    EXPECT_EQ(about->Text(), "About...");
    QTest::mouseClick(about->EllipsisButton(), Qt::LeftButton);
    ASSERT_EQ(answers_.messages.size(), 1u);
    const std::string& text = answers_.messages[0].text;
    // Compares the first line alone. Without a line break, find gives npos and substr returns the
    // whole text.
    EXPECT_EQ(text.substr(0, text.find('\n')), first_line);
    EXPECT_EQ(answers_.messages[0].type, vcl::TMsgDlgType::mtInformation);
    QTest::mouseDClick(about->Input(), Qt::LeftButton);  // a double click does the same
    EXPECT_EQ(answers_.messages.size(), 2u);
  }
  EXPECT_EQ(designer_.modified, 0);
}

TEST_F(ObjectInspectorTest, ReadOnlyLinesWithoutADialogGetNoEditor) {
  rtl::TComponent* op = Place("TFOperation", "FOperation1");
  Select({op});
  // The value of a set, and the name column of two lines: names cannot be edited even where the
  // value beside them can.
  for (const QModelIndex& line :
       {Line("Flags"), Line("Flags").siblingAtColumn(0), Line("Name").siblingAtColumn(0)})
    EXPECT_FALSE(Lines().flags(line) & Qt::ItemIsEditable);
  // Making a line current normally opens its editor, so the missing widget shows that this line
  // refuses one.
  View().setCurrentIndex(Line("Flags"));
  EXPECT_EQ(View().indexWidget(Line("Flags")), nullptr);
}

// Answers the string list dialog with lines of its own.
struct TypedLines : designer::StringListDialog {
  // Records the title and the lines before answering, so cancelled calls are remembered too. On
  // cancel the caller's lines stay untouched.
  bool Execute(const std::string& title, std::vector<std::string>& lines) override {
    titles.push_back(title);
    shown.push_back(lines);
    if (!answer) return false;
    lines = *answer;
    return true;
  }
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> shown;
  std::optional<std::vector<std::string>> answer;  // none: the user cancels
};

TEST_F(ObjectInspectorTest, AStringListIsEditedInItsDialogForEverySelectedComponent) {
  TypedLines typed;
  designer::ScopedStringListDialog use_typed(typed);
  rtl::TComponent* a = Place("TFOperation", "FOperation1");
  rtl::TComponent* b = Place("TFOperation", "FOperation2");
  Select({a, b});
  EXPECT_EQ(Text("Source"), "(TStringList)");
  // The strings are not shown as child lines; the dialog is the way to them.
  EXPECT_FALSE(Lines().hasChildren(Lines().FindPath("Source")));
  ValueEditor* source = Open("Source");
  ASSERT_NE(source, nullptr);
  ASSERT_NE(source->EllipsisButton(), nullptr);
  EXPECT_TRUE(source->LineEdit()->isReadOnly());
  QTest::mouseClick(source->EllipsisButton(), Qt::LeftButton);  // cancelled
  ASSERT_EQ(typed.titles.size(), 1u);
  EXPECT_EQ(typed.titles[0], "String List Editor");
  EXPECT_TRUE(typed.shown[0].empty());
  EXPECT_EQ(designer_.modified, 0);

  typed.answer = std::vector<std::string>{"/srv/a", "/srv/b c"};
  QTest::mouseClick(source->EllipsisButton(), Qt::LeftButton);
  // The dialog was shown once, but both selected components must have received the lines.
  for (rtl::TComponent* op : {a, b}) {
    const auto* lines = dynamic_cast<const rtl::TStrings*>(rtl::ValueAsObject(Value(*op, "Source")));
    ASSERT_NE(lines, nullptr);
    // Text() ends each string with a line break, the last one included.
    EXPECT_EQ(lines->Text(), "/srv/a\n/srv/b c\n");
  }
  // Two components changed in one action, and the designer hears of it once.
  EXPECT_EQ(designer_.modified, 1);
  QTest::mouseClick(source->EllipsisButton(), Qt::LeftButton);
  // Opened again, the dialog starts with the lines set before rather than with an empty list.
  EXPECT_EQ(typed.shown.back(), *typed.answer);

  rtl::TComponent* finder = Place("TFindFiles", "FindFiles1");  // a list without a writer changes in place
  Select({finder});
  ValueEditor* names = Open("FileNames");
  ASSERT_NE(names, nullptr);
  QTest::mouseClick(names->EllipsisButton(), Qt::LeftButton);
  // The prepared answer still holds its two lines, and they must have reached the list of the
  // component itself.
  EXPECT_EQ(dynamic_cast<const rtl::TStrings*>(rtl::ValueAsObject(Value(*finder, "FileNames")))->Count(), 2);
}

// Remembers which collection the window was opened on.
struct OpenedCollections : designer::CollectionDialog {
  // Opens no window and returns at once. The pointers are kept for comparison and are not owned.
  void Execute(const std::string& title, rtl::TCollection& collection,
               designtime::IDesigner* designer) override {
    titles.push_back(title);
    collections.push_back(&collection);
    designers.push_back(designer);
  }
  std::vector<std::string> titles;
  std::vector<rtl::TCollection*> collections;
  std::vector<designtime::IDesigner*> designers;
};

TEST_F(ObjectInspectorTest, ACollectionOpensInItsWindowFromTheEllipsis) {
  OpenedCollections opened;
  designer::ScopedCollectionDialog use_opened(opened);
  rtl::TComponent* list = Place("TListView", "ListView1");
  Select({list});
  EXPECT_EQ(Text("Columns"), "(TListColumns)");
  ValueEditor* columns = Open("Columns");
  ASSERT_NE(columns, nullptr);
  ASSERT_NE(columns->EllipsisButton(), nullptr);
  QTest::mouseClick(columns->EllipsisButton(), Qt::LeftButton);
  ASSERT_EQ(opened.titles.size(), 1u);
  EXPECT_EQ(opened.titles[0], "Editing ListView1.Columns");
  // The same object as the property's, not a copy, so that edits in the window reach the
  // component.
  EXPECT_EQ(opened.collections[0], rtl::ValueAsObject(Value(*list, "Columns")));
  EXPECT_EQ(opened.designers[0], &designer_);
  rtl::TComponent* other = Place("TListView", "ListView2");
  Select({list, other});
  EXPECT_FALSE(Line("Columns").isValid());  // one component's window at a time
}

TEST_F(ObjectInspectorTest, TheCollectionWindowAddsEditsAndDeletesItems) {
  rtl::TComponent* list = Place("TListView", "ListView1");
  // Bound by reference to the component's own collection, so the counts below show the effect on
  // ListView1 directly.
  auto& columns = *dynamic_cast<rtl::TCollection*>(rtl::ValueAsObject(Value(*list, "Columns")));
  designer::CollectionEditor editor(columns, &designer_);
  editor.show();
  EXPECT_EQ(editor.ItemList().count(), 0);
  EXPECT_FALSE(editor.DeleteButton().isEnabled());
  QTest::mouseClick(&editor.AddButton(), Qt::LeftButton);
  QTest::mouseClick(&editor.AddButton(), Qt::LeftButton);
  ASSERT_EQ(columns.Count(), 2);
  ASSERT_EQ(editor.ItemList().count(), 2);
  // An item is labelled with its index and, while it has no caption, its class name.
  EXPECT_EQ(editor.ItemList().item(0)->text(), "0 - TListColumn");
  // The item just added becomes the current one, and the inspector beside the list follows it.
  EXPECT_EQ(editor.ItemList().currentRow(), 1);
  EXPECT_EQ(designer_.modified, 2);

  ObjectInspector& items = editor.Inspector();
  ASSERT_EQ(items.Selection(), std::vector<rtl::TPersistent*>{columns.Items(1)});
  const QModelIndex caption = items.Lines().FindPath("Caption").siblingAtColumn(1);
  EXPECT_TRUE(items.Lines().FindPath("Width").isValid());
  items.LinesView()->setCurrentIndex(caption);
  auto* typed = qobject_cast<ValueEditor*>(items.LinesView()->indexWidget(caption));
  ASSERT_NE(typed, nullptr);
  Type(*typed, "Size");
  Enter(*typed);
  EXPECT_EQ(rtl::ValueAsString(Value(*columns.Items(1), "Caption")), "Size");
  // Changing the caption in the inner inspector must rewrite the label in the list at once.
  EXPECT_EQ(editor.ItemList().item(1)->text(), "1 - Size");
  EXPECT_EQ(designer_.modified, 3);

  editor.ItemList().setCurrentRow(0);
  QTest::mouseClick(&editor.DeleteButton(), Qt::LeftButton);
  ASSERT_EQ(columns.Count(), 1);
  // With row 0 deleted, the item labelled "1 - Size" moves up and is numbered again from 0.
  EXPECT_EQ(editor.ItemList().item(0)->text(), "0 - Size");
  EXPECT_EQ(items.Selection(), std::vector<rtl::TPersistent*>{columns.Items(0)});
  QTest::mouseClick(&editor.DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(columns.Count(), 0);
  EXPECT_TRUE(items.Selection().empty());
  EXPECT_FALSE(editor.DeleteButton().isEnabled());
  // Two items added, one caption set and two items deleted: five changes.
  EXPECT_EQ(designer_.modified, 5);
}

// Font is an object with properties of its own, so its line opens like a set does, and a path such
// as Font.Style.fsBold goes down two levels.
TEST_F(ObjectInspectorTest, FontOpensIntoItsOwnPropertiesWithTheirEditors) {
  rtl::TComponent* drives = Place("TDrivesComboBox", "DrivesComboBox1");
  Select({drives});
  EXPECT_EQ(Text("Font"), "(TFont)");
  Expand("Font");
  const QModelIndex font = Lines().FindPath("Font");
  EXPECT_EQ(Names(font), (QStringList{"Charset", "Color", "Height", "Name", "Pitch", "Size", "Style"}));
  ValueEditor* size = Open("Font.Size");
  ASSERT_NE(size, nullptr);
  size->SelectAll();
  Type(*size, "14");
  Enter(*size);
  auto* font_object = rtl::ValueAsObject(Value(*drives, "Font"));
  ASSERT_NE(font_object, nullptr);
  EXPECT_EQ(rtl::ValueAsInt(Value(*font_object, "Size")), 14);
  // Size and Height describe the same measure, so setting one must make the line of the other read
  // again.
  EXPECT_EQ(Text("Font.Height"), QString::number(rtl::ValueAsInt(Value(*font_object, "Height"))));
  ValueEditor* color = Open("Font.Color");  // the colour names, in their declared order
  ASSERT_NE(color, nullptr);
  ASSERT_NE(color->ComboBox(), nullptr);
  EXPECT_TRUE(Items(*color).contains("clWindowText"));
  Pick(*color->ComboBox(), "clRed");
  // Red lies in the lowest byte of a colour value. The font object fetched earlier shows it, so
  // the edit changed that object in place.
  EXPECT_EQ(rtl::ValueAsInt(Value(*font_object, "Color")), 0x0000FF);
  EXPECT_EQ(Text("Font.Color"), "clRed");
  Expand("Font.Style");
  Pick(*Open("Font.Style.fsBold")->ComboBox(), "True");
  EXPECT_EQ(Text("Font.Style"), "[fsBold]");
}

TEST_F(ObjectInspectorTest, EventsOfferTheFormsHandlersAndATypedNewNameBecomesOne) {
  rtl::TComponent* drives = Place("TDrivesComboBox", "DrivesComboBox1");
  Select({drives});
  ValueEditor* change = Open("OnChange");
  ASSERT_NE(change, nullptr);
  ASSERT_NE(change->ComboBox(), nullptr);
  EXPECT_TRUE(change->ComboBox()->isEditable());
  // The designer hands over FormCreate, DrivesChange and ButtonClick in that order; the list shows
  // them sorted.
  EXPECT_EQ(Items(*change), (QStringList{"ButtonClick", "DrivesChange", "FormCreate"}));
  Pick(*change->ComboBox(), "DrivesChange");
  EXPECT_EQ(drives->EventHandlerName("OnChange"), "DrivesChange");
  EXPECT_EQ(Text("OnChange"), "DrivesChange");

  change->SelectAll();
  // The new name merely adds a letter to an existing handler, so it also shows that the typed text
  // is not completed or matched to the shorter one.
  Type(*change, "DrivesChanged");
  Enter(*change);
  EXPECT_EQ(drives->EventHandlerName("OnChange"), "DrivesChanged");
  // A name the designer did not know was passed to CreateMethod, which appended it.
  EXPECT_EQ(designer_.handlers.back(), "DrivesChanged");
  change->SelectAll();
  // Begins with a digit, so it is no identifier. It must be refused without creating a handler or
  // changing the event.
  Type(*change, "2nd");
  Enter(*change);
  ASSERT_EQ(answers_.messages.size(), 1u);
  EXPECT_EQ(answers_.messages[0].text, "Invalid property value");
  EXPECT_EQ(drives->EventHandlerName("OnChange"), "DrivesChanged");
  EXPECT_EQ(change->Text(), "DrivesChanged");

  ValueEditor* click = Open("OnClick");  // a fresh editor lists the new handler too
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(Items(*click), (QStringList{"ButtonClick", "DrivesChange", "DrivesChanged", "FormCreate"}));
}

TEST_F(ObjectInspectorTest, SeveralSelectedShowOnlyWhatAllShareAndDifferingValuesShowEmpty) {
  rtl::TComponent* finder = Place("TFindFiles", "FindFiles1");
  rtl::TComponent* crc = Place("TCRC", "CRC1");
  inspector_.SetComponents({finder, crc});
  Select({finder, crc});
  // TFindFiles and TCRC share just this one line here. A name must be unique, so it cannot be set
  // for several components at once.
  EXPECT_EQ(Names(), QStringList{"Tag"});  // no About line, no Name
  // No entry of the box stands for several components, so none is current.
  EXPECT_EQ(inspector_.ComponentBox()->currentIndex(), -1);

  rtl::TComponent* other = Place("TFindFiles", "FindFiles2");
  // Set directly on the object before the selection is made, so that the inspector meets two
  // differing values when it first reads them.
  rtl::SetPropValue(*other, "SearchDir", std::string("/srv"));
  Select({finder, other});
  EXPECT_EQ(Names(), (QStringList{"FileMask", "FileNames", "fsDirectory", "fsHidden", "fsSysFiles",
                                  "fsVolumeID", "SearchDir", "Tag"}));
  EXPECT_EQ(Text("SearchDir"), "");
  EXPECT_EQ(Text("FileMask"), "*.*");
  ValueEditor* dir = Open("SearchDir");
  ASSERT_NE(dir, nullptr);
  Type(*dir, "/home");
  Enter(*dir);
  EXPECT_EQ(rtl::ValueAsString(Value(*finder, "SearchDir")), "/home");
  EXPECT_EQ(rtl::ValueAsString(Value(*other, "SearchDir")), "/home");
  EXPECT_EQ(Text("SearchDir"), "/home");
  // Both components took the value, but it counts as one change.
  EXPECT_EQ(designer_.modified, 1);
}

TEST_F(ObjectInspectorTest, TheComponentBoxListsTheFormsComponentsByNameAndChoosesOne) {
  rtl::TComponent* finder = Place("TFindFiles", "FindFiles1");
  rtl::TComponent* crc = Place("TCRC", "CRC1");
  inspector_.SetComponents({finder, crc});
  QComboBox& box = *inspector_.ComponentBox();
  ASSERT_EQ(box.count(), 2);
  // Given in the order finder, crc, but listed by name.
  EXPECT_EQ(box.itemText(0), "CRC1: TCRC");
  EXPECT_EQ(box.itemText(1), "FindFiles1: TFindFiles");
  Select({finder});
  EXPECT_EQ(box.currentText(), "FindFiles1: TFindFiles");

  QSignalSpy chosen(&inspector_, &ObjectInspector::ComponentChosen);
  Pick(box, "CRC1: TCRC");
  ASSERT_EQ(chosen.size(), 1);
  // The box merely announces the choice. The inspector's selection is still the finder, so the
  // Name line opened next renames that one.
  EXPECT_EQ(chosen[0][0].value<rtl::TComponent*>(), crc);

  ValueEditor* name = Open("Name");  // renaming reads the box again
  ASSERT_NE(name, nullptr);
  Type(*name, "Finder");
  Enter(*name);
  EXPECT_EQ(finder->Name(), "Finder");
  EXPECT_EQ(box.itemText(1), "Finder: TFindFiles");
  EXPECT_EQ(box.currentText(), "Finder: TFindFiles");
}

TEST_F(ObjectInspectorTest, RefreshReadsChangesMadeElsewhereAndOpenLinesStayOpenAcrossSelections) {
  rtl::TComponent* op = Place("TFOperation", "FOperation1");
  rtl::TComponent* crc = Place("TCRC", "CRC1");
  Select({op});
  Expand("Flags");
  // A line inside the opened set is made current, so that both the opening and the position must
  // be restored later.
  View().setCurrentIndex(Line("Flags.ofSilent"));
  rtl::SetPropValue(*op, "Operation", int64_t{3});
  // The value was changed behind the inspector's back, and the line keeps its old text until it is
  // told to read again.
  EXPECT_EQ(Text("Operation"), "oCopy");
  inspector_.Refresh();
  EXPECT_EQ(Text("Operation"), "oRename");

  // TCRC has no Flags line, so the open state and the current line must be remembered across a
  // selection that cannot show them.
  Select({crc});
  Select({op});
  EXPECT_TRUE(View().isExpanded(Lines().FindPath("Flags")));
  EXPECT_EQ(Lines().Path(View().currentIndex()), "Flags.ofSilent");
}

TEST_F(ObjectInspectorTest, ANewSelectionTakesNoFocusFromTheFormButKeepsTheInspectorsOwn) {
  rtl::TComponent* finder = Place("TFindFiles", "FindFiles1");
  rtl::TComponent* crc = Place("TCRC", "CRC1");
  // Needs a window of its own, with a second widget beside the inspector that can hold the focus.
  // The window deletes both widgets when the test ends.
  QWidget window;
  auto* form = new QLineEdit(&window);  // stands for the form being designed
  auto* inspector = new ObjectInspector(&window);
  auto* layout = new QHBoxLayout(&window);
  layout->addWidget(form);
  layout->addWidget(inspector);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  inspector->SetDesigner(&designer_);
  inspector->SetSelection({finder});
  QTreeView& view = *inspector->LinesView();
  view.setFocus();
  const QModelIndex dir = inspector->Lines().FindPath("SearchDir").siblingAtColumn(1);
  view.setCurrentIndex(dir);
  ASSERT_NE(view.indexWidget(dir), nullptr);
  EXPECT_TRUE(inspector->isAncestorOf(QApplication::focusWidget()));

  inspector->SetSelection({crc});  // the inspector had the focus: it keeps it
  inspector->SetSelection({finder});
  // The editor that had the focus went away with the old selection, so the focus must have passed
  // to something else within the inspector.
  EXPECT_TRUE(inspector->isAncestorOf(QApplication::focusWidget()));
  const QModelIndex again = inspector->Lines().FindPath("SearchDir").siblingAtColumn(1);
  EXPECT_EQ(view.currentIndex(), again);
  EXPECT_NE(view.indexWidget(again), nullptr);

  form->setFocus();
  inspector->SetSelection({crc});  // as an undo on the form does
  inspector->SetSelection({finder});
  EXPECT_EQ(QApplication::focusWidget(), form);
  EXPECT_EQ(inspector->Lines().Path(view.currentIndex()), "SearchDir");
  // The line is current again but has no editor, because opening one would take the focus from the
  // form.
  EXPECT_EQ(view.indexWidget(view.currentIndex()), nullptr);
  inspector->SetSelection({});
}

TEST_F(ObjectInspectorTest, ASelectionMadeWhileAnEditorRunsWaitsUntilItIsDone) {
  rtl::TComponent* finder = Place("TFindFiles", "FindFiles1");
  rtl::TComponent* crc = Place("TCRC", "CRC1");
  Select({finder});
  // Runs in the middle of applying the value, while the editor is still handling Enter. Rebuilding
  // the lines at that moment would destroy the editor under its own key handler, so the new
  // selection has to wait.
  designer_.on_modified = [&] { inspector_.SetSelection({crc}); };  // a designer that reselects on change
  ValueEditor* dir = Open("SearchDir");
  ASSERT_NE(dir, nullptr);
  Type(*dir, "/usr");
  Enter(*dir);
  EXPECT_EQ(rtl::ValueAsString(Value(*finder, "SearchDir")), "/usr");
  // InitValue belongs to TCRC and SearchDir to TFindFiles, so the lines show that the waiting
  // selection was carried out in the end.
  EXPECT_TRUE(Line("InitValue").isValid());
  EXPECT_FALSE(Line("SearchDir").isValid());
  EXPECT_EQ(inspector_.Selection(), std::vector<rtl::TPersistent*>{crc});
}

// A component of another vendor whose property cannot be read.
class TBroken : public rtl::TComponent {
  QUILLON_CLASS(TBroken)

 public:
  using rtl::TComponent::TComponent;
  int32_t Level() const { throw rtl::EInOutError(5, "the device is gone"); }
  // Makes Level a property that can be written, so that reading is the part that fails.
  void SetLevel(int32_t) {}
};

// Built once, on the first call. The parent class brings in the inherited properties such as Name.
const rtl::TClass& TBroken::StaticClass() {
  static const rtl::TClass cls = rtl::ClassBuilder<TBroken>("TBroken", &rtl::TComponent::StaticClass())
                                     .Property("Level", &TBroken::Level, &TBroken::SetLevel)
                                     .Build();
  return cls;
}

TEST_F(ObjectInspectorTest, AValueThatCannotBeReadShowsWhyAndTheOtherLinesStay) {
  auto* broken = new TBroken(&form_);
  broken->SetName("Broken1");
  Select({broken});
  // Looks for the exception's text within the line, so other words around it do not matter.
  EXPECT_NE(Text("Level").toStdString().find("the device is gone"), std::string::npos)
      << Text("Level").toStdString();
  EXPECT_EQ(Text("Name"), "Broken1");
  // Reading again throws again, and the remaining lines must survive that as well.
  inspector_.Refresh();
  EXPECT_EQ(Text("Name"), "Broken1");
}

// The inspector on the designer's document, wired as the main window wires them.
class InspectorOnDocumentTest : public ObjectInspectorTest {
 protected:
  // Replaces the base fixture's counting designer with a document. Its selection feeds the
  // inspector, its changes make the inspector read again, and the inspector's typing runs go back
  // to it to group undo steps.
  InspectorOnDocumentTest() {
    doc_ = std::make_unique<designer::DesignDocument>();
    inspector_.SetDesigner(doc_.get());
    QObject::connect(doc_.get(), &designer::DesignDocument::SelectionChanged, &inspector_, [this] {
      // Builds a new vector because the document selects components while the inspector takes the
      // more general TPersistent pointers.
      inspector_.SetSelection(
          std::vector<rtl::TPersistent*>(doc_->Selection().begin(), doc_->Selection().end()));
    });
    QObject::connect(doc_.get(), &designer::DesignDocument::Changed, &inspector_,
                     [this] { inspector_.Refresh(); });
    inspector_.SetTypingRuns([this](std::uint64_t run) { doc_->SetTypingRun(run); });
  }
  // The inspector belongs to the base fixture and outlives the document, so it must let go of the
  // document's components before they are destroyed.
  ~InspectorOnDocumentTest() override {
    inspector_.SetSelection({});
    doc_.reset();
  }
  // The document selects what it places and the inspector follows, so a test can open lines
  // straight away without selecting.
  rtl::TComponent* PlaceOnForm(const char* class_name) {
    return doc_->Place(*rtl::FindClass(class_name), nullptr, QRect(16, 16, 0, 0));
  }
  std::unique_ptr<designer::DesignDocument> doc_;
};

TEST_F(InspectorOnDocumentTest, ValuesSetInTheInspectorAreUndoneAndRedoneOnTheNewObjects) {
  PlaceOnForm("TFindFiles");
  ASSERT_EQ(Text("Name"), "FindFiles1");
  ValueEditor* dir = Open("SearchDir");
  ASSERT_NE(dir, nullptr);
  Type(*dir, "/srv");
  Enter(*dir);
  EXPECT_NE(doc_->SaveToText().find("SearchDir = '/srv'"), std::string::npos);
  doc_->Undo();  // every component is a new object now
  EXPECT_EQ(Text("Name"), "FindFiles1");
  // Undo goes back to the property's default, which is the root path and not an empty text.
  EXPECT_EQ(Text("SearchDir"), QString::fromStdString(std::string(rtl::DefaultRootPath())));
  doc_->Redo();
  EXPECT_EQ(Text("SearchDir"), "/srv");
  // The current line is remembered by its path, so it survives the exchange of the objects beneath
  // it.
  EXPECT_EQ(Lines().Path(View().currentIndex()), "SearchDir");
}

// The keys typed on a line that applies at each one are one undo step, until Enter or
// leaving the line ends the run; a line applied on Enter is one step anyway.
TEST_F(InspectorOnDocumentTest, OneRunOfKeysOnAnAutoUpdateLineIsOneUndoStep) {
  PlaceOnForm("TFileProperties");
  ValueEditor* files = Open("Files");  // a TFileName: paAutoUpdate
  ASSERT_NE(files, nullptr);
  Type(*files, "/etc");
  Enter(*files);  // ends the run; Enter selected the text, which the next keys replace
  Type(*files, "/x");
  View().setCurrentIndex(Line("Name"));  // leaving the line ends it too
  files = Open("Files");
  Type(*files, "yz");
  EXPECT_EQ(Text("Files"), "yz");
  // Three runs were typed, "/etc", "/x" and "yz", so each undo goes back one whole text and not
  // one letter.
  for (const char* before : {"/x", "/etc", ""}) {
    doc_->Undo();
    EXPECT_EQ(Text("Files"), before);
  }
  doc_->Undo();  // the placing
  EXPECT_FALSE(doc_->CanUndo());
  // Four steps: the placing and the three runs.
  for (int i = 0; i < 4; ++i) doc_->Redo();
  EXPECT_EQ(Text("Files"), "yz");
  EXPECT_FALSE(doc_->CanRedo());
  // Keys typed after an undo make a step of their own.
  doc_->Undo();
  // The editor is opened again because the undo has put new objects in place of the old ones.
  files = Open("Files");
  Type(*files, "ab");
  doc_->Undo();
  // A single undo removes both letters, so "ab" was one step and was not joined to the run undone
  // before it.
  EXPECT_EQ(Text("Files"), "/x");
}

TEST_F(InspectorOnDocumentTest, AHandlerNamedInTheInspectorIsTheFormsAndStoredWithIt) {
  PlaceOnForm("TDrivesComboBox");
  ValueEditor* change = Open("OnChange");
  ASSERT_NE(change, nullptr);
  Type(*change, "DrivesChange");
  Enter(*change);
  EXPECT_NE(doc_->SaveToText().find("OnChange = DrivesChange"), std::string::npos);
  ValueEditor* click = Open("OnClick");
  ASSERT_NE(click, nullptr);
  // The document offers its own handlers, and the name typed for OnChange is the only one so far.
  EXPECT_EQ(Items(*click), QStringList{"DrivesChange"});
  // The document turns an empty selection into the form, so the inspector shows the form's lines
  // instead of none.
  doc_->SetSelection({});  // the form itself
  EXPECT_EQ(Text("Name"), "Form1");
  EXPECT_TRUE(Line("Caption").isValid());
}

}  // namespace
