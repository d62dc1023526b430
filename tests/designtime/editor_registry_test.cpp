/*
 * Checks which editor class is picked for a published property, and how the picked editors show,
 * write and refuse values. The registry tests add bindings to one list shared by the whole process
 * and then look up a property starting from TDerivedWidget. The line tests call
 * GetComponentProperties for one or more components and drive the returned editors by property
 * name, then read the result back through the components' own getters or the designer's counter.
 * Bindings outlive the test that made them, so a test that registers one needs it cleared
 * afterwards, in TearDown or by hand.
 */
#include <gtest/gtest.h>

#include "designer_fixture.h"
#include "quillon/designtime/standard_editors.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/file_name.h"

namespace designtest {
namespace {

// Two editor classes of their own, to tell bindings apart.
class TEditorA : public TStringProperty {};
class TEditorB : public TStringProperty {};
// A binding refers to its editor class by address, so these two live for the whole program and the
// tests compare pointers, not names.
constexpr TPropertyEditorClass kEditorA = EditorClassOf<TEditorA>("TEditorA");
constexpr TPropertyEditorClass kEditorB = EditorClassOf<TEditorB>("TEditorB");

// A widget of a class derived from the sample, and an unrelated class with a file name.
class TDerivedWidget : public TSampleWidget {
  QUILLON_CLASS(TDerivedWidget)

 public:
  using TSampleWidget::TSampleWidget;
  const std::string& Path() const { return path_; }
  void SetPath(const std::string& v) { path_ = v; }

 private:
  std::string path_;
};

// Built on first use and then shared, so its address can stand for the class in a binding. Path is
// given the file-name type explicitly; without that option nothing would tell it from a plain
// string like Caption.
const TClass& TDerivedWidget::StaticClass() {
  static const TClass cls = ClassBuilder<TDerivedWidget>("TDerivedWidget", &TSampleWidget::StaticClass())
                                .Property("Path", &TDerivedWidget::Path, &TDerivedWidget::SetPath,
                                          PropOptions{.Type = &FileNameTypeInfo()})
                                .Build();
  return cls;
}

class EditorRegistry : public testing::Test {
 protected:
  // The predicate accepts every binding, so the next test starts from an empty registry. A
  // leftover binding could win a later lookup or upset the count in
  // UnregisteringLeavesTheOtherBindings.
  void TearDown() override {
    UnregisterPropertyEditorsIf([](const TEditorBinding&) { return true; });
  }
  // Inherited from TSampleWidget, since TDerivedWidget adds only Path. Bindings for the derived
  // class, for its base and for no class can therefore all compete for it.
  const TPropInfo& Caption() { return *TDerivedWidget::StaticClass().FindProperty("Caption"); }
  // Gives nullptr when no binding fits, whereas GetEditorClass falls back to a standard editor.
  const TPropertyEditorClass* For(const TPropInfo& p) {
    return FindRegisteredEditor(p, TDerivedWidget::StaticClass());
  }
};

const TTypeInfo* k_string = &ValueTraits<std::string>::Type();

// The registrations run from the nearest class to no class, so the best match is the oldest one. A
// lookup that merely took the latest fit would answer kEditorB.
TEST_F(EditorRegistry, NearerClassBeatsFartherOrNoneWhateverTheOrder) {
  RegisterPropertyEditor(k_string, &TDerivedWidget::StaticClass(), "", &kEditorA);
  RegisterPropertyEditor(k_string, &TSampleWidget::StaticClass(), "", &kEditorB);
  RegisterPropertyEditor(k_string, nullptr, "", &kEditorB);
  EXPECT_EQ(For(Caption()), &kEditorA);
  // On the base class, the derived class's binding does not fit.
  EXPECT_EQ(FindRegisteredEditor(Caption(), TSampleWidget::StaticClass()), &kEditorB);
}

TEST_F(EditorRegistry, NameBeatsNoNameAndEqualsGoToTheLaterRegistration) {
  RegisterPropertyEditor(k_string, nullptr, "caption", &kEditorA);  // letter case ignored
  RegisterPropertyEditor(k_string, nullptr, "", &kEditorB);
  // The unnamed binding came later and still loses: a name outweighs the order of registration.
  EXPECT_EQ(For(Caption()), &kEditorA);
  // The same type, no class and the same name as the first binding once letter case is ignored.
  // That is a tie, so the later one wins.
  RegisterPropertyEditor(k_string, nullptr, "Caption", &kEditorB);
  EXPECT_EQ(For(Caption()), &kEditorB);
  // A class, even without a name, is more specific than a name without a class.
  RegisterPropertyEditor(k_string, &TSampleWidget::StaticClass(), "", &kEditorA);
  EXPECT_EQ(For(Caption()), &kEditorA);
}

TEST_F(EditorRegistry, TheTypeMustBeTheSameFileNamesAreNotPlainStrings) {
  RegisterPropertyEditor(&FileNameTypeInfo(), nullptr, "", &kEditorA);
  const TPropInfo& path = *TDerivedWidget::StaticClass().FindProperty("Path");
  EXPECT_EQ(For(path), &kEditorA);
  EXPECT_EQ(For(Caption()), nullptr);
  // The only binding is for file names, so the choice falls to the standard string editor.
  EXPECT_EQ(&GetEditorClass(Caption(), TDerivedWidget::StaticClass()), &StringPropertyClass());
  // And the other way round: a plain-string editor leaves the file names alone.
  UnregisterPropertyEditorsIf([](const TEditorBinding&) { return true; });
  RegisterPropertyEditor(k_string, nullptr, "", &kEditorB);
  EXPECT_EQ(For(path), nullptr);
}

// Relies on an empty registry: with no bindings, the property's kind alone decides. Enabled counts
// as an enumeration, and Buddy, a reference to another component, gets a different editor from the
// objects Font and Lines.
TEST_F(EditorRegistry, StandardEditorsByKind) {
  const TClass& cls = TSampleWidget::StaticClass();
  const std::vector<std::pair<const char*, const TPropertyEditorClass*>> cases = {
      {"Caption", &StringPropertyClass()},  {"Count", &IntegerPropertyClass()},
      {"Enabled", &EnumPropertyClass()},    {"Shape", &EnumPropertyClass()},
      {"Shapes", &SetPropertyClass()},      {"When", &FloatPropertyClass()},
      {"Font", &ClassPropertyClass()},      {"Lines", &ClassPropertyClass()},
      {"Buddy", &ComponentPropertyClass()}, {"OnClick", &MethodPropertyClass()},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(&GetEditorClass(*cls.FindProperty(name), cls), expected) << name;
}

TEST_F(EditorRegistry, UnregisteringLeavesTheOtherBindings) {
  RegisterPropertyEditor(k_string, nullptr, "", &kEditorA);
  RegisterPropertyEditor(k_string, nullptr, "Caption", &kEditorB);
  // While it is registered, the named kEditorB binding beats the unnamed one. Getting kEditorA
  // afterwards shows that the first is gone and the second was kept.
  UnregisterPropertyEditorsIf([](const TEditorBinding& b) { return b.EditorClass == &kEditorB; });
  EXPECT_EQ(For(Caption()), &kEditorA);
  ASSERT_EQ(PropertyEditorBindings().size(), 1u);
}

// What the property list shows for one and for several selected components.
class PropertyLines : public testing::Test {
 protected:
  // The names matter: the Buddy line lists and finds components by them. The plain component is
  // there as one that is no TSampleWidget.
  PropertyLines() {
    a_ = new TSampleWidget(&form_);
    a_->SetName("A");
    b_ = new TSampleWidget(&form_);
    b_->SetName("B");
    other_ = new TComponent(&form_);
    other_->SetName("Plain");
  }
  // Declared before designer_, which holds its address, so the form is built first and destroyed
  // after it.
  TSampleForm form_{nullptr};
  FakeDesigner designer_{&form_};
  TSampleWidget* a_;
  TSampleWidget* b_;
  TComponent* other_;
};

// The inherited Name and Tag come ahead of the properties the sample adds.
TEST_F(PropertyLines, OneComponentShowsEveryPublishedPropertyInOrder) {
  auto lines = GetComponentProperties({a_}, &designer_);
  EXPECT_EQ(Names(lines), (std::vector<std::string>{"Name", "Tag", "Caption", "Count", "Mask", "Big",
                                                    "Enabled", "When", "Shape", "Shapes", "Color", "Lines",
                                                    "Font", "Columns", "Buddy", "OnClick"}));
}

TEST_F(PropertyLines, SeveralComponentsShareOnlyCommonMultiSelectLines) {
  class TSingle : public TStringProperty {
   public:
    // Leaves out paMultiSelect, and that alone takes the line away once two components are
    // selected.
    TPropertyAttributes GetAttributes() override { return {TPropertyAttribute::paDialog}; }
  };
  // Static because the registered binding points to it.
  static constexpr TPropertyEditorClass kSingle = EditorClassOf<TSingle>("TSingle");
  RegisterPropertyEditor(k_string, &TSampleWidget::StaticClass(), "Caption", &kSingle);
  // The list of lines is a temporary here, so the pointer is good for the null check only and
  // dangles after this statement.
  EXPECT_NE(Line(GetComponentProperties({a_}, &designer_), "Caption"), nullptr);
  auto both = GetComponentProperties({a_, b_}, &designer_);
  EXPECT_EQ(Line(both, "Caption"), nullptr);
  EXPECT_NE(Line(both, "Count"), nullptr);
  EXPECT_EQ(Names(GetComponentProperties({a_, other_}, &designer_)),
            std::vector<std::string>{"Tag"});  // no Name for two
  // This fixture has no TearDown; left in place, the binding would give Caption the
  // single-selection editor in later tests.
  UnregisterPropertyEditorsIf([](const TEditorBinding&) { return true; });
}

TEST_F(PropertyLines, ATypedValueGoesToEverySelectedComponent) {
  auto lines = GetComponentProperties({a_, b_}, &designer_);
  TPropertyEditor& count = *Line(lines, "Count");
  EXPECT_TRUE(count.AllEqual());
  count.SetValue("42");
  EXPECT_EQ(a_->Count(), 42);
  EXPECT_EQ(b_->Count(), 42);
  // One typed value is one modification, however many components it reaches: 1 here, not 2.
  EXPECT_EQ(designer_.modified, 1);
  b_->SetCaption("x");
  EXPECT_FALSE(Line(lines, "Caption")->AllEqual());
}

TEST_F(PropertyLines, ValuesThePropertyCannotTakeAreRefusedAndChangeNothing) {
  auto lines = GetComponentProperties({a_, b_}, &designer_);
  // Two kinds of overflow give different messages. 3000000000 can be read as a number but lies
  // above the 32-bit limit 2147483647, so the range is reported; 99999999999999999999 does not fit
  // 64 bits either and is reported as no integer at all.
  const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
      {"Count", "abc", "'abc' is not a valid integer value"},
      {"Count", "", "'' is not a valid integer value"},
      {"Count", "3000000000", "Value must be between -2147483648 and 2147483647"},
      {"Mask", "-1", "Value must be between 0 and 4294967295"},
      {"Big", "99999999999999999999", "'99999999999999999999' is not a valid integer value"},
      {"Enabled", "maybe", "Invalid property value"},
      {"Shape", "shHexagon", "Invalid property value"},
      {"When", "1,5", "'1,5' is not a valid floating point value"},
      {"When", "nan", "'nan' is not a valid floating point value"},
      {"Buddy", "Plain", "Invalid property value"},  // not a TSampleWidget
      {"Buddy", "Nobody", "Invalid property value"},
      {"OnClick", "NoSuchMethod", "Invalid property value"},
  };
  for (const auto& [name, text, message] : cases) {
    TPropertyEditor& line = *Line(lines, name);
    const std::string before_a = line.GetValue();
    try {
      line.SetValue(text);
      // Reached only if SetValue did not throw. An exception of another type is not caught below
      // and fails the test as well.
      ADD_FAILURE() << name << " took " << text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), message);
    }
    EXPECT_EQ(line.GetValue(), before_a) << name;
  }
  EXPECT_EQ(designer_.modified, 0);
  // The loop compares what the line shows, which is the first component's value, so the second
  // component is checked here.
  EXPECT_EQ(b_->Count(), 3);
}

TEST_F(PropertyLines, IntegersEnumerationsAndFloats) {
  auto lines = GetComponentProperties({a_}, &designer_);
  TPropertyEditor& count = *Line(lines, "Count");
  // The dollar sign marks hexadecimal: -$10 is -16, and it is shown again in decimal.
  count.SetValue("-$10");
  EXPECT_EQ(a_->Count(), -16);
  EXPECT_EQ(count.GetValue(), "-16");
  Line(lines, "Color")->SetValue("clRed");
  EXPECT_EQ(Line(lines, "Color")->GetValue(), "clRed");
  EXPECT_EQ(Values(*Line(lines, "Color")),
            (std::vector<std::string>{"clRed", "clBtnFace"}));  // declared order
  EXPECT_TRUE(Line(lines, "Color")->GetAttributes().Contains(TPropertyAttribute::paValueList));
  EXPECT_FALSE(count.GetAttributes().Contains(TPropertyAttribute::paValueList));
  EXPECT_TRUE(Values(count).empty());

  TPropertyEditor& shape = *Line(lines, "Shape");
  EXPECT_EQ(Values(shape), (std::vector<std::string>{"shCircle", "shSquare", "shTriangle"}));
  EXPECT_TRUE(shape.GetAttributes().Contains(TPropertyAttribute::paValueList));
  shape.SetValue("SHSQUARE");
  EXPECT_EQ(a_->Shape(), TShape::shSquare);
  shape.Edit();  // a double click steps to the next value
  EXPECT_EQ(shape.GetValue(), "shTriangle");
  // Stepping past the last value, shTriangle, wraps round to the first.
  shape.Edit();
  EXPECT_EQ(shape.GetValue(), "shCircle");

  TPropertyEditor& enabled = *Line(lines, "Enabled");
  EXPECT_EQ(Values(enabled), (std::vector<std::string>{"False", "True"}));
  enabled.SetValue("False");
  EXPECT_FALSE(a_->Enabled());

  TPropertyEditor& when = *Line(lines, "When");
  when.SetValue("36526.25");
  EXPECT_DOUBLE_EQ(a_->When(), 36526.25);
  EXPECT_EQ(when.GetValue(), "36526.25");
}

TEST_F(PropertyLines, SetsOpenIntoOneLinePerMember) {
  a_->SetShapes({TShape::shSquare});
  b_->SetShapes({TShape::shSquare, TShape::shTriangle});
  auto lines = GetComponentProperties({a_, b_}, &designer_);
  TPropertyEditor& shapes = *Line(lines, "Shapes");
  // The two sets differ, and the line shows the first component's.
  EXPECT_EQ(shapes.GetValue(), "[shSquare]");
  EXPECT_TRUE(shapes.GetAttributes().Contains(TPropertyAttribute::paSubProperties));
  // The set's text is not for typing; changes go through the member lines.
  EXPECT_TRUE(shapes.GetAttributes().Contains(TPropertyAttribute::paReadOnly));
  std::vector<std::unique_ptr<TPropertyEditor>> members;
  shapes.GetProperties([&](std::unique_ptr<TPropertyEditor> e) { members.push_back(std::move(e)); });
  ASSERT_EQ(Names(members), (std::vector<std::string>{"shCircle", "shSquare", "shTriangle"}));
  EXPECT_EQ(members[1]->GetValue(), "True");
  EXPECT_TRUE(members[1]->AllEqual());
  // Only b_ holds shTriangle, while shSquare is in both sets.
  EXPECT_FALSE(members[2]->AllEqual());
  members[0]->SetValue("True");  // each component keeps its other members
  EXPECT_EQ(a_->Shapes(), (TShapes{TShape::shCircle, TShape::shSquare}));
  EXPECT_EQ(b_->Shapes(), (TShapes{TShape::shCircle, TShape::shSquare, TShape::shTriangle}));
}

TEST_F(PropertyLines, ObjectsOpenIntoTheirPropertiesReferencesListFittingComponents) {
  auto lines = GetComponentProperties({a_}, &designer_);
  TPropertyEditor& font = *Line(lines, "Font");
  EXPECT_EQ(font.GetValue(), "(TSampleFont)");
  std::vector<std::unique_ptr<TPropertyEditor>> sub;
  font.GetProperties([&](std::unique_ptr<TPropertyEditor> e) { sub.push_back(std::move(e)); });
  ASSERT_EQ(Names(sub), (std::vector<std::string>{"Name", "Height"}));
  // Writes into the font object a_ holds, so b_'s font is not touched.
  sub[1]->SetValue("-13");
  EXPECT_EQ(a_->Font()->Height(), -13);
  EXPECT_TRUE(Line(GetComponentProperties({a_, b_}, &designer_), "Font")->AllEqual());  // both show the class

  TPropertyEditor& buddy = *Line(lines, "Buddy");
  // A is offered as its own buddy: the list goes by class and does not leave out the selected
  // component.
  EXPECT_EQ(Values(buddy), (std::vector<std::string>{"A", "B"}));  // not the plain component
  buddy.SetValue("b");
  EXPECT_EQ(a_->Buddy(), b_);
  EXPECT_EQ(buddy.GetValue(), "B");
  // Empty text clears the reference, where an unknown name is refused.
  buddy.SetValue("");
  EXPECT_EQ(a_->Buddy(), nullptr);
}

TEST_F(PropertyLines, EventsNameTheRootsPublishedMethods) {
  auto lines = GetComponentProperties({a_, b_}, &designer_);
  TPropertyEditor& click = *Line(lines, "OnClick");
  EXPECT_EQ(Values(click), std::vector<std::string>{"WidgetClick"});
  click.SetValue("widgetclick");
  EXPECT_EQ(click.GetValue(), "WidgetClick");
  EXPECT_TRUE(click.AllEqual());
  // Clicking the second component shows that the handler was set on it too, with the clicked
  // widget as sender.
  b_->Click();
  EXPECT_EQ(form_.clicks, std::vector<TObject*>{b_});
  click.SetValue("");
  EXPECT_EQ(click.GetValue(), "");
  a_->Click();
  // Still the one click from b_: clearing the event also reached a_.
  EXPECT_EQ(form_.clicks.size(), 1u);
}

// A designer that keeps handler names of its own, as one that writes the form's source does.
class HandlerDesigner : public FakeDesigner {
 public:
  using FakeDesigner::FakeDesigner;
  // The root's published methods come first, then the created names, which gives the order the
  // value list is checked for below.
  void GetMethods(const TGetStrProc& Proc) override {
    FakeDesigner::GetMethods(Proc);
    for (const std::string& name : created) Proc(name);
  }
  // Returning true accepts the name. FakeDesigner does not override this, and with it an unknown
  // name such as NoSuchMethod is refused.
  bool CreateMethod(const std::string& Name) override {
    created.push_back(Name);
    return true;
  }
  std::vector<std::string> created;
};

TEST_F(PropertyLines, ATypedNewHandlerNameIsMadeByTheDesignerAndOfferedAfter) {
  HandlerDesigner designer(&form_);
  auto lines = GetComponentProperties({a_}, &designer);
  TPropertyEditor& click = *Line(lines, "OnClick");
  click.SetValue("PanelClick");
  EXPECT_EQ(designer.created, std::vector<std::string>{"PanelClick"});
  EXPECT_EQ(click.GetValue(), "PanelClick");
  EXPECT_EQ(Values(click), (std::vector<std::string>{"WidgetClick", "PanelClick"}));
  a_->Click();  // no compiled method of that name: nothing runs
  EXPECT_TRUE(form_.clicks.empty());
  click.SetValue("panelclick");  // the one made already, in its own spelling
  EXPECT_EQ(designer.created.size(), 1u);
  EXPECT_EQ(click.GetValue(), "PanelClick");
  // None of these is an identifier: a leading digit, a space, a dot. They are refused before
  // CreateMethod is called, so the count of created names stays at 1.
  for (const char* bad : {"2Click", "Panel Click", "Panel.Click"})
    EXPECT_THROW(click.SetValue(bad), EConvertError) << bad;
  EXPECT_EQ(designer.created.size(), 1u);
  EXPECT_EQ(click.GetValue(), "PanelClick");
}

// A component with a single-character property, such as a drive letter.
class TLetter : public TComponent {
  QUILLON_CLASS(TLetter)

 public:
  using TComponent::TComponent;
  char Letter() const { return letter_; }
  void SetLetter(char v) { letter_ = v; }

 private:
  char letter_ = '\0';
};

const TClass& TLetter::StaticClass() {
  static const TClass cls = quillon::rtl::ClassBuilder<TLetter>("TLetter", &TComponent::StaticClass())
                                .Property("Letter", &TLetter::Letter, &TLetter::SetLetter)
                                .Build();
  return cls;
}

TEST(PropertyEditor, ACharacterShowsItselfOrItsCodeAndTakesEither) {
  TLetter a(nullptr), b(nullptr);
  // Works without a designer: nullptr is passed, and values can still be set.
  auto lines = GetComponentProperties({&a, &b}, nullptr);
  TPropertyEditor& letter = *Line(lines, "Letter");
  EXPECT_EQ(letter.GetValue(), "#0");
  EXPECT_TRUE(letter.AllEqual());
  // Typed text, stored character, text shown afterwards; a null third entry marks a text that must
  // be refused. "#68" is the code of 'D', a space is shown as "#32" because it could not be seen,
  // and a lone "#" is the character itself. "#256" is one past the largest code a byte holds.
  const std::vector<std::tuple<const char*, char, const char*>> cases = {
      {"C", 'C', "C"}, {"#68", 'D', "D"},  {" ", ' ', "#32"},    {"#9", '\t', "#9"},  {"#0", '\0', "#0"},
      {"#", '#', "#"}, {"CD", 0, nullptr}, {"#256", 0, nullptr}, {"#-1", 0, nullptr}, {"", 0, nullptr}};
  for (const auto& [text, stored, shown] : cases) {
    const char before = a.Letter();
    if (!shown) {
      EXPECT_THROW(letter.SetValue(text), EConvertError) << text;
      EXPECT_EQ(a.Letter(), before) << text;
      continue;
    }
    letter.SetValue(text);
    EXPECT_EQ(a.Letter(), stored) << text;
    EXPECT_EQ(b.Letter(), stored) << text;
    EXPECT_EQ(letter.GetValue(), shown) << text;
  }
  b.SetLetter('x');
  EXPECT_FALSE(letter.AllEqual());
}

TEST(PropertyEditor, TheBaseEditorsBehaviour) {
  TSampleWidget w(nullptr);
  // Made directly from the base class, without the registry, for one pair of component and
  // property. Index 0 is therefore the only valid one below.
  auto editor = TPropertyEditor::Make(PropertyEditorClass(), nullptr,
                                      {{&w, TSampleWidget::StaticClass().FindProperty("Caption")}});
  EXPECT_EQ(editor->GetValue(), "(unknown)");
  EXPECT_EQ(editor->GetAttributes(),
            (TPropertyAttributes{TPropertyAttribute::paMultiSelect, TPropertyAttribute::paRevertable}));
  EXPECT_EQ(editor->GetEditLimit(), 255);
  EXPECT_TRUE(editor->AllEqual());
  EXPECT_TRUE(editor->AutoFill());
  EXPECT_EQ(editor->GetComponent(0), &w);
  EXPECT_THROW(editor->GetComponent(1), EListError);
  editor->SetStrValue("typed");  // the services still work on the base
  EXPECT_EQ(w.Caption(), "typed");
}

TEST(PropertyAttributes, BitNumbersAndWidth) {
  using A = TPropertyAttribute;
  // Member n is worth 1 shifted left by n: paDialog is bit 2 (0x04) and paReadOnly bit 6 (0x40),
  // together 0x44. With paAutoUpdate, bit 4 (0x10), it is 0x14.
  EXPECT_EQ((TPropertyAttributes{A::paDialog, A::paReadOnly}.Bits()), 0x44);
  EXPECT_EQ((TPropertyAttributes{A::paDialog, A::paAutoUpdate}.Bits()), 0x14);
  EXPECT_EQ(static_cast<int>(A::paValueList), 0);
  EXPECT_EQ(static_cast<int>(A::paSubProperties), 1);
  EXPECT_EQ(static_cast<int>(A::paMultiSelect), 3);
  EXPECT_EQ(static_cast<int>(A::paSortList), 5);
  EXPECT_EQ(static_cast<int>(A::paRevertable), 7);
#if QUILLON_VCL_VERSION >= 50
  // Bits 0 to 7 fill one byte, so a member numbered 8 makes the set two bytes wide.
  EXPECT_EQ(static_cast<int>(A::paFullWidthName), 8);
  EXPECT_EQ(sizeof(TPropertyAttributes), 2u);
#else
  EXPECT_EQ(sizeof(TPropertyAttributes), 1u);
#endif
}

}  // namespace
}  // namespace designtest
