// The designer's window as a user drives it: packages closed under the components of their
// classes, forms that cannot be read, the title, the clipboard and the question before unsaved
// changes are lost.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QRect>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <fstream>
#include <string>
#include <vector>

#include "design_document.h"
#include "design_surface.h"
#include "main_window.h"
#include "object_inspector.h"
#include "package_host.h"
#include "palette_bar.h"
#include "quillon/designtime/editor_registry.h"
#include "quillon/platform/modules.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/vcl/dialogs.h"
#include "quillon/vcl/stdctrls.h"
#include "standard_controls.h"
#include "support/host_fixtures.h"
#include "support/temp_tree.h"

namespace {

using namespace quillon;
using designer::MainWindow;

using test::Answers;
using test::BindingsOf;

// Drives a whole designer window through its actions, palette and form area, then checks what the
// document, inspector, palette and undo history hold. A test begins with the standard controls
// registered and one package opened, and gets its components by placing them in the document, by
// clicking on the form or by pasting. Questions and messages go to the installed dialog service,
// which records the text and gives a prepared answer, so the answer must be set before the action
// that asks. The service and the package host are declared before the window, so they exist before
// it and outlive it.
class MainWindowTest : public testing::Test {
 protected:
  // A failed assertion here makes gtest skip the test body, so no test runs without the package's
  // classes.
  void SetUp() override {
    designer::RegisterStandardControls();
    ASSERT_TRUE(window_.OpenPackage(TROVIX5_FILE));
  }
  designer::DesignDocument& Document() { return window_.Document(); }
  // Uses the same rectangle on the form's root at each call. The component's name comes from the
  // document, such as FindFiles1 for TFindFiles.
  rtl::TComponent* Place(const char* class_name) {
    const rtl::TClass* cls = rtl::FindClass(class_name);
    EXPECT_NE(cls, nullptr) << class_name;
    return Document().Place(*cls, Document().GetRoot(), QRect(8, 8, 75, 25));
  }
  // Keeps the document's order, so comparing with a list also checks the order of placing.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (rtl::TComponent* c : Document().Components()) names.push_back(c->Name());
    return names;
  }

  Answers answers_;
  vcl::ScopedDialogService use_{answers_};
  designer::PackageHost packages_;
  MainWindow window_{packages_};
};

TEST_F(MainWindowTest, ClosingAPackageTakesTheComponentsOfItsClassesOffTheFormFirst) {
  Place("TFindFiles");
  Place("TButton");
  Place("TCRC");
  Document().SetSelection({Document().Components()[0]});
  // The handle is copied out because the package's entry is gone after closing, while the bindings
  // are still looked up by it at the end.
  const platform::HMODULE module = packages_.Packages().at(0).Module;

  answers_.answer = vcl::mrNo;  // keep the package after all
  EXPECT_FALSE(window_.ClosePackage(module));
  ASSERT_EQ(answers_.shown.size(), 1u);
  // The two names stand side by side although Button1 was placed between them, so the question
  // leaves out what stays.
  EXPECT_NE(answers_.shown[0].find("FindFiles1, CRC1"), std::string::npos) << answers_.shown[0];
  EXPECT_EQ(Names(), (std::vector<std::string>{"FindFiles1", "Button1", "CRC1"}));
  EXPECT_EQ(packages_.Packages().size(), 1u);

  answers_.answer = vcl::mrYes;
  EXPECT_TRUE(window_.ClosePackage(module));
  EXPECT_EQ(Names(), std::vector<std::string>{"Button1"});
  // The selected component belonged to the package. Either an empty selection or the form itself
  // passes here; a pointer to the removed component does not.
  for (rtl::TComponent* selected : Document().Selection()) EXPECT_EQ(selected, Document().GetRoot());
  EXPECT_TRUE(packages_.Packages().empty());
  EXPECT_EQ(window_.Palette().PageNames(), std::vector<std::string>{"Standard"});
  EXPECT_EQ(BindingsOf(module), 0u);
  // The inspector holds plain pointers, so it must have moved to the form when FindFiles1 was
  // removed.
  EXPECT_EQ(window_.Inspector().Selection(), std::vector<rtl::TPersistent*>{Document().GetRoot()});
  // No undo step names the classes that went with the package.
  EXPECT_FALSE(window_.Action("Undo")->isEnabled());
  // What is left is still a form the reader takes.
  EXPECT_NE(Document().SaveToText().find("object Button1: TButton"), std::string::npos);
}

// The form is empty when the package closes, yet undoing the deletion would need TCRC again.
// Closing must therefore drop the undo steps as well as the components.
TEST_F(MainWindowTest, AClosedPackageLeavesNoUndoStepNamingItsClasses) {
  rtl::TComponent* crc = Place("TCRC");
  Document().SetSelection({crc});
  window_.Action("Delete")->trigger();
  // Shows that there is a step to lose; otherwise the disabled action after closing would prove
  // nothing.
  ASSERT_TRUE(window_.Action("Undo")->isEnabled());
  EXPECT_TRUE(window_.ClosePackage(packages_.Packages().at(0).Module));
  EXPECT_TRUE(answers_.shown.empty());  // nothing of the package on the form: nothing to ask
  EXPECT_FALSE(window_.Action("Undo")->isEnabled());
  window_.Action("Undo")->trigger();
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(answers_.shown.empty());

  // Component > Open Package brings it back.
  answers_.file_name = TROVIX5_FILE;
  window_.Action("Open Package")->trigger();
  EXPECT_EQ(packages_.Packages().size(), 1u);
  EXPECT_EQ(window_.Palette().PageNames(), (std::vector<std::string>{"Standard", "Files"}));
}

TEST_F(MainWindowTest, AFormThatCannotBeReadIsReportedWithItsLineAndNothingOfItIsKept) {
  Place("TFindFiles");
  const test::TempTree tree;
  const std::string bad = tree.WriteFile("Bad.dfm",
                                         "object Form1: TForm\n"
                                         "  object Button1: TButton\n"
                                         "    Left = 8\n"
                                         "    NoSuchProperty = 1\n"
                                         "  end\n"
                                         "end\n");
  EXPECT_FALSE(window_.OpenForm(bad));
  // FindFiles1 is an unsaved change, yet the single message is the reading error: OpenForm itself
  // does not ask about losing it.
  ASSERT_EQ(answers_.shown.size(), 1u);
  EXPECT_NE(answers_.shown[0].find("Line 4"), std::string::npos) << answers_.shown[0];
  EXPECT_EQ(Names(), std::vector<std::string>{"FindFiles1"});
  EXPECT_FALSE(window_.OpenForm(tree.Path("Missing.dfm")));
  EXPECT_EQ(Names(), std::vector<std::string>{"FindFiles1"});
}

TEST_F(MainWindowTest, TheTitleNamesTheFileAndShowsUnsavedChanges) {
  EXPECT_EQ(window_.windowTitle().toStdString(), "quillon-designer - (untitled)");
  Place("TButton");
  EXPECT_EQ(window_.windowTitle().toStdString(), "quillon-designer - (untitled)*");
  const test::TempTree tree;
  // The name is prepared first because Save asks for it at once. Saving then takes the star off
  // the title.
  answers_.file_name = tree.Path("Unit1.dfm");
  window_.Action("Save")->trigger();  // no file yet: asks for one
  EXPECT_EQ(window_.windowTitle().toStdString(), "quillon-designer - Unit1.dfm");
  std::ifstream saved(tree.Path("Unit1.dfm"));
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("object Button1: TButton"), std::string::npos) << text;
}

// The count of questions follows the steps: one for MayDiscardChanges, a second for the cancelled
// New, a third for the New answered with No, and none for the New on an empty form.
TEST_F(MainWindowTest, UnsavedChangesAreAskedAbout) {
  Place("TButton");
  answers_.answer = vcl::mrCancel;
  EXPECT_FALSE(window_.MayDiscardChanges());
  window_.Action("New")->trigger();
  EXPECT_EQ(Names(), std::vector<std::string>{"Button1"});  // cancelled: the form stays
  EXPECT_EQ(answers_.shown.size(), 2u);
  EXPECT_EQ(answers_.shown[0], "Save the changes to the new form?");
  answers_.answer = vcl::mrNo;
  window_.Action("New")->trigger();
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(answers_.shown.size(), 3u);
  window_.Action("New")->trigger();  // nothing to lose: no question
  EXPECT_EQ(answers_.shown.size(), 3u);
}

TEST_F(MainWindowTest, CopyPutsTheSelectionOnTheClipboardAsStoredFormText) {
  Place("TCRC");
  Document().SetSelection({});  // the form alone: nothing to copy
  // The clipboard outlives a test, so it is emptied first; the text found later can then come only
  // from this copy.
  QApplication::clipboard()->clear();
  EXPECT_FALSE(window_.Action("Copy")->isEnabled());
  window_.Action("Select All")->trigger();
  EXPECT_TRUE(window_.Action("Copy")->isEnabled());
  window_.Action("Copy")->trigger();
  // The text begins with the component itself, not with an enclosing form object.
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("object CRC1: TCRC"))
      << QApplication::clipboard()->text().toStdString();
  // Windows tells of the clipboard's change by a message, after the copy.
  EXPECT_TRUE(QTest::qWaitFor([this] { return window_.Action("Paste")->isEnabled(); }));

  // Another designer's window takes it in.
  MainWindow other(packages_);
  other.Action("Paste")->trigger();
  ASSERT_EQ(other.Document().Components().size(), 1u);
  EXPECT_EQ(other.Document().Components()[0]->Name(), "CRC1");
  EXPECT_TRUE(answers_.shown.empty());

  // Text that is no stored form is refused with the reader's line, and nothing is added.
  QApplication::clipboard()->setText("object X: TCRC\n  Nonsense = 1\nend\n");
  other.Action("Paste")->trigger();
  EXPECT_EQ(other.Document().Components().size(), 1u);
  ASSERT_EQ(answers_.shown.size(), 1u);
  EXPECT_NE(answers_.shown[0].find("Line 2"), std::string::npos) << answers_.shown[0];
}

TEST_F(MainWindowTest, APaletteButtonThenAClickOnTheFormPlacesAComponentAndTheInspectorShowsIt) {
  window_.show();
  // Mouse clicks need a window that is laid out, so the test waits until it is on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  designer::DesignSurface& surface = window_.Surface();
  const std::vector<std::string> pack = {"TFOperation",     "TFindFiles",     "TFileProperties", "TCRC",
                                         "TDrivesComboBox", "TDrivesListBox", "TAutoRunner"};
  int x = 8;
  for (const std::string& name : pack) {
    const rtl::TClass* cls = rtl::FindClass(name);
    ASSERT_NE(cls, nullptr) << name;
    window_.Palette().ButtonOf(*cls)->click();
    QTest::mouseClick(&surface, Qt::LeftButton, {}, surface.FromClient(QPoint(x, 8)));
    // Leaves room for the component just placed, so the next click meets free form. The clicks
    // fall at x = 8, 48, 88, 128, 168, 328 and 488: the two drives controls are wide and get 160.
    x += name.starts_with("TDrives") ? 160 : 40;
    // Placed: the palette is back to selecting, the new component is selected and inspected.
    EXPECT_EQ(window_.Palette().ChosenClass(), nullptr) << name;
    ASSERT_EQ(Document().Selection().size(), 1u) << name;
    // A class has one description object, so comparing addresses is enough to tell that the right
    // one was placed.
    EXPECT_EQ(&Document().Selection()[0]->ClassType(), cls);
    EXPECT_EQ(window_.Inspector().Selection(), std::vector<rtl::TPersistent*>{Document().Selection()[0]});
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"FOperation1", "FindFiles1", "FileProperties1", "CRC1",
                                               "DrivesComboBox1", "DrivesListBox1", "AutoRunner1"}));
  // The inspector's drop-down lists the form and its components and selects the one chosen.
  QComboBox* box = window_.Inspector().ComponentBox();
  // Seven placed components and the form itself.
  EXPECT_EQ(box->count(), 8);
  rtl::TComponent* finder = Document().GetRoot()->FindComponent("FindFiles1");
  // The signal is sent by hand, so this checks the window's wiring: the choice goes to the
  // document's selection, and from there back to the inspector.
  emit window_.Inspector().ComponentChosen(finder);
  EXPECT_EQ(Document().Selection(), std::vector<rtl::TComponent*>{finder});
  EXPECT_EQ(window_.Inspector().Selection(), std::vector<rtl::TPersistent*>{finder});
}

TEST_F(MainWindowTest, TheEditKeysActOnTheFormOnlyWhileItHasTheFocus) {
  window_.show();
  // Keyboard focus and shortcuts work in the active window, so the test must wait for that before
  // sending keys.
  QApplication::setActiveWindow(&window_);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  Place("TButton");
  Place("TCRC");
  Document().SetSelection({});
  QWidget* lines = window_.Inspector().LinesView();

  // In the inspector, Ctrl+A and Ctrl+Z are the inspector's own.
  lines->setFocus();
  QTest::keyClick(lines, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(lines, Qt::Key_Z, Qt::ControlModifier);
  // If the keys had reached the form, Ctrl+A would have selected both components and Ctrl+Z would
  // have taken CRC1 away. An empty selection reads back as the form's root.
  EXPECT_EQ(Document().Selection(), std::vector<rtl::TComponent*>{Document().GetRoot()});
  EXPECT_EQ(Names(), (std::vector<std::string>{"Button1", "CRC1"}));

  // A click on a component of the form leaves the keys with the form.
  window_.Surface().setFocus();
  rtl::TComponent* button = Document().GetRoot()->FindComponent("Button1");
  QTest::mouseClick(&window_.Surface(), Qt::LeftButton, {},
                    window_.Surface().FromClient(Document().DesignRect(*button).center()));
  EXPECT_EQ(Document().Selection(), std::vector<rtl::TComponent*>{button});
  EXPECT_EQ(QApplication::focusWidget(), &window_.Surface()) << "a click on the form keeps the focus there";

  // On the form, they select everything and undo the last placement.
  window_.Surface().setFocus();
  QTest::keyClick(&window_.Surface(), Qt::Key_A, Qt::ControlModifier);
  // Button1 and CRC1; the form's root is not part of selecting everything.
  EXPECT_EQ(Document().Selection().size(), 2u);
  QTest::keyClick(&window_.Surface(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Names(), std::vector<std::string>{"Button1"});
  EXPECT_EQ(QApplication::focusWidget(), &window_.Surface()) << "the form area keeps the focus";
  // Ctrl+Shift+Z is redo here: it brings back the CRC1 that Ctrl+Z has just removed.
  QTest::keyClick(&window_.Surface(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Button1", "CRC1"}));
}

}  // namespace
