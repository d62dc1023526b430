/*
 * Checks what the component units register with the form designer: the palette page of their
 * classes, the editor each property gets, and what the About and file-name editors do when run.
 * The registries are shared by the whole program, so tests that register units start from cleared
 * ones. The fixture then registers the four units and installs a scripted dialog service. Tests
 * look up an editor class, or take an editor from the designer's property lines, call Edit, and
 * read the recorded dialog requests and the component's value. The filter parser is tested by
 * itself at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "quillon/auto_runner.h"
#include "quillon/crc.h"
#include "quillon/design/auto_runner.h"
#include "quillon/design/crc.h"
#include "quillon/design/drives.h"
#include "quillon/design/files_comp.h"
#include "quillon/designtime/editor_registry.h"
#include "quillon/designtime/palette.h"
#include "quillon/drives.h"
#include "quillon/f_operation.h"
#include "quillon/file_properties.h"
#include "quillon/find_files.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/file_name.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/vcl/dialogs.h"

namespace {

using namespace quillon;
using designtime::TPropertyAttribute;
using designtime::TPropertyEditor;
using designtime::TPropertyEditorClass;

// Answers the dialogs as a user would, and remembers what they were asked.
class Answers : public vcl::DialogService {
 public:
  struct Message {
    std::string text;
    vcl::TMsgDlgType type;
    vcl::TMsgDlgButtons buttons;
    int32_t help;
  };
  // The dialog as the editor set it up, copied before a chosen name replaces the preset one.
  struct OpenRequest {
    std::string file_name, filter;
    int32_t filter_index;
  };
  vcl::TModalResult ShowMessage(const std::string& text, vcl::TMsgDlgType type, vcl::TMsgDlgButtons buttons,
                                int32_t help) override {
    messages.push_back({text, type, buttons, help});
    return vcl::mrOk;
  }
  bool ShowOpenDialog(vcl::TOpenDialog& dialog) override {
    // Recorded before the outcome is decided, so a cancelled or failing dialog leaves its request
    // too.
    opened.push_back({dialog.FileName(), dialog.Filter(), dialog.FilterIndex()});
    // Tested before `choose`, so a test can turn on the failure while a choice from an earlier
    // step is still set.
    if (fail) throw rtl::EInOutError(5, "the dialog broke");
    if (!choose) return false;
    dialog.SetFileName(*choose);
    return true;
  }
  std::vector<Message> messages;
  std::vector<OpenRequest> opened;
  std::optional<std::string> choose;  // none: the user cancels
  bool fail = false;
};

// A component of another vendor with a file-name property.
class TForeign : public rtl::TComponent {
  QUILLON_CLASS(TForeign)

 public:
  using rtl::TComponent::TComponent;
  const std::string& Log() const { return log_; }
  void SetLog(const std::string& v) { log_ = v; }

 private:
  std::string log_;
};

const rtl::TClass& TForeign::StaticClass() {
  // Built once, on the first call, so the address of `cls` can stand for the class. Log is a
  // std::string published under the file-name type, and that type is what lets a binding made for
  // no particular class find it.
  static const rtl::TClass cls = rtl::ClassBuilder<TForeign>("TForeign", &rtl::TComponent::StaticClass())
                                     .Property("Log", &TForeign::Log, &TForeign::SetLog,
                                               rtl::PropOptions{.Type = &rtl::FileNameTypeInfo()})
                                     .Build();
  return cls;
}

// The least a designer must offer: an empty root, and change notices that are ignored.
class Designer : public designtime::IDesigner {
 public:
  rtl::TComponent* GetRoot() override { return &root; }
  void Modified() override {}
  rtl::TComponent root{nullptr};
};

// Both predicates accept everything, so bindings and palette classes go whoever registered them.
void ClearRegistrations() {
  designtime::UnregisterPropertyEditorsIf([](const designtime::TEditorBinding&) { return true; });
  designtime::UnregisterPaletteClassesIf([](const rtl::TClass&) { return true; });
}

class UnitEditors : public testing::Test {
 protected:
  // Clearing comes first because an earlier test may have left registrations, and those would take
  // part in the choice of editors.
  UnitEditors() {
    ClearRegistrations();
    FilesComp::Register();
    CRC::Register();
    Drives::Register();
    AutoRunner::Register();
  }
  ~UnitEditors() override { ClearRegistrations(); }

  // The editor of `component`'s `property` as the designer shows it with `component` alone.
  std::unique_ptr<TPropertyEditor> EditorOf(rtl::TPersistent& component, const std::string& property) {
    // The list of lines lives only as long as the loop, so the wanted editor is moved out to the
    // caller. A property without a line gives null, which tests can check before using the result.
    for (auto& line : designtime::GetComponentProperties({&component}, &designer_))
      if (line->GetName() == property) return std::move(line);
    return nullptr;
  }
  // Gives the address of the registered editor class, since units use the same class names and a
  // name would not tell them apart. The property must exist: the result of FindProperty is
  // dereferenced at once.
  const TPropertyEditorClass* ClassOf(const rtl::TPersistent& component, const std::string& property) {
    const rtl::TClass& cls = component.ClassType();
    return &designtime::GetEditorClass(*cls.FindProperty(property), cls);
  }

  Designer designer_;
  Answers answers_;
  // Declared after answers_, so it is destroyed first and the service is never left installed with
  // its object gone.
  vcl::ScopedDialogService use_answers_{answers_};
};

// The bindings in registry order, each as "type,class,property,editor;" with "-" where the binding
// sets no limit. "TFileName,TCRC,-,TFileNameProperty;" thus covers the TFileName properties of
// TCRC under any name.
std::string Bindings() {
  std::string out;
  for (const designtime::TEditorBinding& b : designtime::PropertyEditorBindings())
    out += std::string(b.PropertyType->Name) + "," +
           (b.ComponentClass ? std::string(b.ComponentClass->ClassName()) : "-") + "," +
           (b.PropertyName.empty() ? "-" : b.PropertyName) + "," + std::string(b.EditorClass->Name) + ";";
  return out;
}

// Each page as its name, a colon and its classes in order. Nothing separates one page from the
// next, so a second page would run on and fail the comparisons.
std::string Palette() {
  std::string out;
  for (const designtime::TPalettePage& page : designtime::PalettePages()) {
    out += page.Name + ":";
    for (const rtl::TClass* c : page.Classes) out += " " + std::string(c->ClassName());
  }
  return out;
}

// Done without the fixture, which registers all four units at once and would hide what FilesComp
// adds by itself.
TEST(UnitRegister, EachUnitPutsItsComponentsOnFilesThenBindsItsEditors) {
  ClearRegistrations();
  FilesComp::Register();
  EXPECT_EQ(Palette(), "Files: TFOperation TFindFiles TFileProperties");
  EXPECT_EQ(Bindings(), "TFileName,-,-,TFileNameProperty;TAboutString,-,About,TAboutProperty;");
  ASSERT_EQ(designtime::PropertyEditorBindings()[0].EditorClass, &FilesComp::FileNamePropertyClass());
  CRC::Register();
  Drives::Register();
  AutoRunner::Register();
  EXPECT_EQ(Palette(),
            "Files: TFOperation TFindFiles TFileProperties TCRC TDrivesComboBox TDrivesListBox TAutoRunner");
  EXPECT_EQ(Bindings(),
            "TFileName,-,-,TFileNameProperty;TAboutString,-,About,TAboutProperty;"
            "TFileName,TCRC,-,TFileNameProperty;string,TCRC,About,TAboutProperty;"
            "string,TDrivesComboBox,About,TAboutProperty;string,TDrivesListBox,About,TAboutProperty;"
            "string,TAutoRunner,About,TAboutProperty;");
  // The text above holds names only, and TFileNameProperty and TAboutProperty each occur for
  // several units; the addresses show whose class was bound. Entry 2 is TCRC's file name, 4 and 5
  // are the two drive boxes, 6 is TAutoRunner.
  const auto bindings = designtime::PropertyEditorBindings();
  EXPECT_EQ(bindings[2].EditorClass, &CRC::FileNamePropertyClass());
  EXPECT_EQ(bindings[4].EditorClass, &Drives::AboutPropertyClass());
  EXPECT_EQ(bindings[5].EditorClass, &Drives::AboutPropertyClass());
  EXPECT_EQ(bindings[6].EditorClass, &AutoRunner::AboutPropertyClass());
  EXPECT_EQ(rtl::FindClass("TFOperation"), &TFOperation::StaticClass());
  EXPECT_EQ(rtl::FindClass("TAutoRunner"), &TAutoRunner::StaticClass());
  // There is no fixture destructor here to do this.
  ClearRegistrations();
}

TEST_F(UnitEditors, WhichEditorEachPropertyGets) {
  TFindFiles finder(nullptr);
  TFileProperties props(nullptr);
  TFOperation operation(nullptr);
  TCRC crc(nullptr);
  TAutoRunner runner(nullptr);
  TForeign foreign(nullptr);
  TDrivesComboBox combo(nullptr);
  TDrivesListBox list(nullptr);
  EXPECT_EQ(ClassOf(combo, "About"), &Drives::AboutPropertyClass());
  EXPECT_EQ(ClassOf(list, "About"), &Drives::AboutPropertyClass());
  // The three FilesComp components share one binding, made for the type TAboutString and no class.
  // The other units publish About as a plain string and need a binding for each class.
  EXPECT_EQ(ClassOf(finder, "About"), &FilesComp::AboutPropertyClass());
  EXPECT_EQ(ClassOf(operation, "About"), &FilesComp::AboutPropertyClass());
  EXPECT_EQ(ClassOf(props, "About"), &FilesComp::AboutPropertyClass());
  EXPECT_EQ(ClassOf(props, "Files"), &FilesComp::FileNamePropertyClass());
  EXPECT_EQ(ClassOf(props, "FileName"), &designtime::StringPropertyClass());  // a result, a plain string
  EXPECT_EQ(ClassOf(crc, "About"), &CRC::AboutPropertyClass());
  EXPECT_EQ(ClassOf(crc, "FileName"), &CRC::FileNamePropertyClass());  // its class is nearer than none
  EXPECT_EQ(ClassOf(runner, "About"), &AutoRunner::AboutPropertyClass());
  // No binding names TForeign; the type of its property alone leads to this editor.
  EXPECT_EQ(ClassOf(foreign, "Log"), &FilesComp::FileNamePropertyClass());

  // Registered the other way round, TCRC still gets the one bound to its class.
  ClearRegistrations();
  CRC::Register();
  FilesComp::Register();
  EXPECT_EQ(ClassOf(crc, "FileName"), &CRC::FileNamePropertyClass());
}

// With two components of a class selected, About has no line, and neither has TCRC's FileName.
// Name goes as well, though it heads the list for a single component, as the last check shows.
TEST_F(UnitEditors, TwoSelectedComponentsGetNeitherEditor) {
  TCRC a(nullptr), b(nullptr);
  TFindFiles f1(nullptr), f2(nullptr);
  auto names = [&](std::vector<rtl::TPersistent*> selection) {
    std::vector<std::string> out;
    for (const auto& line : designtime::GetComponentProperties(selection, &designer_))
      out.push_back(line->GetName());
    return out;
  };
  EXPECT_EQ(names({&a, &b}), (std::vector<std::string>{"Tag", "InitValue", "Strings", "CRC"}));
  EXPECT_EQ(names({&f1, &f2}),
            (std::vector<std::string>{"Tag", "SearchDir", "FileMask", "fsHidden", "fsSysFiles", "fsVolumeID",
                                      "fsDirectory", "FileNames"}));
  EXPECT_EQ(names({&a}).front(), "Name");
}

TEST_F(UnitEditors, AboutLineReadsAboutAndShowsTheVersionMessage) {
  // Compared to the character, line ends included, which are "\n\r" in that order.
  const std::string tail =
      "\n\rby Vantrel\n\r\n\remail: quillon@example.org\n\rweb: https://www.example.org/quillon";
  TFindFiles finder(nullptr);
  TFileProperties props(nullptr);
  TFOperation operation(nullptr);
  TCRC crc(nullptr);
  TAutoRunner runner(nullptr);
  TDrivesComboBox combo(nullptr);
  TDrivesListBox list(nullptr);
  const std::vector<std::pair<rtl::TComponent*, std::string>> cases = {
      {&finder, "TFindFiles v1.0"},     {&props, "TFileProperties v1.0"},
      {&operation, "TFOperation v1.0"}, {&crc, "TCRC v1.0"},
      {&runner, "TAutoRunner v1.0"},    {&combo, "TDrivesComboBox v1.5"},
      {&list, "TDrivesListBox v1.5"},
  };
  for (const auto& [component, first_line] : cases) {
    auto about = EditorOf(*component, "About");
    ASSERT_NE(about, nullptr) << first_line;
    EXPECT_EQ(about->GetAttributes().Bits(), 0x44);
    EXPECT_EQ(about->GetValue(), "About...");
    about->Edit();
    // Calling back() on an empty vector is undefined, so the test stops here if no message came.
    // Messages pile up over the cases, and the last one belongs to this component.
    ASSERT_FALSE(answers_.messages.empty());
    const Answers::Message& m = answers_.messages.back();
    EXPECT_EQ(m.text, first_line + tail);
    EXPECT_EQ(m.type, vcl::TMsgDlgType::mtInformation);
    EXPECT_EQ(m.buttons, vcl::TMsgDlgButtons{vcl::TMsgDlgBtn::mbOK});
    EXPECT_EQ(m.help, 0);
  }
  EXPECT_TRUE(finder.About().View().empty());  // nothing was changed
  // Nothing of About reaches a stored form.
  rtl::TComponent form(nullptr);
  (new TCRC(&form))->SetName("CRC1");
  (new TFindFiles(&form))->SetName("FindFiles1");
  // Searching the whole text covers both components, and would find the property's name as well as
  // its value.
  EXPECT_EQ(rtl::WriteComponentText(form).find("About"), std::string::npos);
}

TEST_F(UnitEditors, FileEditorStartsAtTheValueOrAllFiles) {
  TCRC crc(nullptr);
  auto editor = EditorOf(crc, "FileName");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetAttributes().Bits(), 0x14);
  editor->Edit();  // cancelled
  ASSERT_EQ(answers_.opened.size(), 1u);
  // An empty property makes the dialog start at the pattern instead of a blank name.
  EXPECT_EQ(answers_.opened[0].file_name, "*.*");
  EXPECT_EQ(answers_.opened[0].filter, "All Files |*.*");
  EXPECT_EQ(answers_.opened[0].filter_index, 0);
  EXPECT_EQ(crc.FileName(), "");

  TForeign foreign(nullptr);
  foreign.SetLog("/var/log/app.log");
  EditorOf(foreign, "Log")->Edit();
  // Index 1, because answers_ still holds the request of the cancelled dialog above.
  EXPECT_EQ(answers_.opened[1].file_name, "/var/log/app.log");
  EXPECT_EQ(foreign.Log(), "/var/log/app.log");
}

TEST_F(UnitEditors, ChosenFileGoesToEverySelectedComponentAnErrorChangesNothing) {
  TForeign a(nullptr), b(nullptr);
  b.SetLog("old");
  const rtl::TPropInfo* log = TForeign::StaticClass().FindProperty("Log");
  // Made directly, because the designer's lines for two components need not offer this editor. The
  // pairs tell it which property of which component to write, and the two start with different
  // values.
  auto editor = TPropertyEditor::Make(FilesComp::FileNamePropertyClass(), &designer_, {{&a, log}, {&b, log}});
  answers_.choose = "/tmp/chosen.txt";
  editor->Edit();
  EXPECT_EQ(a.Log(), "/tmp/chosen.txt");
  EXPECT_EQ(b.Log(), "/tmp/chosen.txt");
  EXPECT_TRUE(editor->AllEqual());

  answers_.fail = true;  // the dialog is freed on the way out (the leak check sees it)
  // Differs from the choice still set in answers_, so a write made in spite of the error would
  // show.
  b.SetLog("kept");
  EXPECT_THROW(editor->Edit(), rtl::EInOutError);
  EXPECT_EQ(b.Log(), "kept");
}

// The text is split at "|" and taken in twos: five parts give two pairs, and "Broken", left
// without a pattern, is dropped. Descriptions keep their spaces, as in "All Files ", and patterns
// are split again at ";". An empty filter gives no pairs.
TEST(OpenDialogFilter, PairsOfDescriptionAndPattern) {
  const auto pairs = vcl::ParseFilter("All Files |*.*|Texts (*.txt;*.md)|*.txt;*.md|Broken");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].Description, "All Files ");
  EXPECT_EQ(pairs[0].Masks, std::vector<std::string>{"*.*"});
  EXPECT_EQ(pairs[1].Masks, (std::vector<std::string>{"*.txt", "*.md"}));
  EXPECT_TRUE(vcl::ParseFilter("").empty());
}

}  // namespace
