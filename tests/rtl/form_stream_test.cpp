/*
 * Exercises the text form of a component tree in both directions: reading nested object
 * descriptions into live components, and writing components back as text. The tests read into a
 * form and then find components by name through it, because the form owns even those nested inside
 * other objects; nesting shows in the parent instead. A shared fixture prepares the class registry
 * and the log that the sample components write to. Failure tests check the exception and then that
 * the form is left without components, while the writing tests read the output into a second form
 * and compare.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "support/sample_components.h"

namespace sample {
namespace {

class FormStream : public ::testing::Test {
 protected:
  // Runs before each test. The reader finds classes by the names in the text, so they must be
  // registered first; the log is shared between tests, so entries from an earlier one would break
  // an exact comparison.
  void SetUp() override {
    RegisterSampleClasses();
    Log().clear();
  }
};

// One form with a value of each kind the reader knows. Mask is the largest unsigned 32-bit number
// and Big needs more than 32 bits, so a narrower path would show. The second column leaves out its
// Width, and Widget2 sits inside Widget1 and refers back to it.
constexpr const char* kForm = R"(object Form1: TSampleForm
  object Widget1: TSampleWidget
    Caption = 'It''s'#13#10'two lines'
    Count = 7
    Mask = 4294967295
    Big = -5368709120
    Enabled = False
    When = 45351.5
    Shape = shTriangle
    Shapes = [shCircle, shTriangle]
    Color = clRed
    Lines.Strings = (
      'first'
      'second')
    Font.Name = 'Mono'
    Font.Height = -13
    Columns = <
      item
        Caption = 'Name'
        Width = 90
      end
      item
        Caption = 'Size'
      end>
    OnClick = WidgetClick
    object Widget2: TSampleWidget
      Caption = 'inner' +
        ' text'
      Buddy = Widget1
    end
  end
end
)";

TEST_F(FormStream, ReadsEveryKindOfValue) {
  TSampleForm form(nullptr);
  ReadComponentText(form, kForm);
  EXPECT_EQ(form.Name(), "Form1");
  auto* w = form.FindComponent<TSampleWidget>("Widget1");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Owner(), &form);
  // Quoted pieces and #13#10 character codes join into one string, and a doubled quote inside
  // quotes is a single one.
  EXPECT_EQ(w->Caption(), "It's\r\ntwo lines");
  EXPECT_EQ(w->Count(), 7);
  EXPECT_EQ(w->Mask(), 4294967295u);
  EXPECT_EQ(w->Big(), -5368709120LL);
  EXPECT_FALSE(w->Enabled());
  EXPECT_DOUBLE_EQ(w->When(), 45351.5);
  EXPECT_EQ(w->Shape(), TShape::shTriangle);
  EXPECT_EQ(w->Shapes(), (TShapes{TShape::shCircle, TShape::shTriangle}));
  EXPECT_EQ(w->Color(), 0xFF);
  // Text ends each line with a newline, the last one included.
  EXPECT_EQ(w->Lines()->Text(), "first\nsecond\n");
  EXPECT_EQ(w->Font()->Name(), "Mono");
  EXPECT_EQ(w->Font()->Height(), -13);
  ASSERT_EQ(w->Columns()->Count(), 2);
  // This item gives no Width in the text, so 50 is the value a new column starts with.
  EXPECT_EQ(static_cast<TSampleColumn*>(w->Columns()->Items(1))->Width(), 50);
  auto* inner = form.FindComponent<TSampleWidget>("Widget2");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Caption(), "inner text");
  // Owner and parent differ here: the form owns the inner widget, which is why the form finds it
  // by name, while the widget that encloses it in the text is its parent.
  EXPECT_EQ(inner->GetParentComponent(), w);
  EXPECT_EQ(inner->Buddy(), w);
  // The text binds OnClick by method name, so a click has to reach the form's own method, which
  // records the sender.
  w->Click();
  ASSERT_EQ(form.clicks.size(), 1u);
  EXPECT_EQ(form.clicks[0], w);
}

TEST_F(FormStream, AppliesWritersInTextOrderWhileReadingThenCallsLoaded) {
  TSampleForm form(nullptr);
  ReadComponentText(form, R"(object Form1: TSampleForm
  object W: TSampleWidget
    Count = 1
    Caption = 'x'
  end
end)");
  // Caption is published before Count, so this order can only come from the text. Both writers run
  // while the reading and loading states are set, and Loaded follows once the whole text is read,
  // for the form before the widget it owns.
  const std::vector<std::string> expected = {"W.Count reading loading", "W.Caption reading loading",
                                             "Form1.Loaded", "W.Loaded"};
  EXPECT_EQ(Log(), expected);
  // The loading state must be gone after the read, or the component would go on acting as if half
  // built.
  EXPECT_FALSE(form.FindComponent("W")->ComponentState().Contains(TComponentStateFlag::csLoading));
}

TEST_F(FormStream, WritesWhatDiffersFromTheDefaultsAndReadsItBack) {
  TSampleForm form(nullptr);
  ReadComponentText(form, kForm);
  const std::string text = WriteComponentText(form);
  EXPECT_NE(text.find("    Caption = 'It''s'#13#10'two lines'\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    Color = clRed\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    OnClick = WidgetClick\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    object Widget2: TSampleWidget\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Tag ="), std::string::npos) << text;  // at its default

  TSampleForm copy(nullptr);
  ReadComponentText(copy, text);
  // Comparing the two texts covers each written property and the nesting at once, without naming
  // them one by one.
  EXPECT_EQ(WriteComponentText(copy), text);
}

TEST_F(FormStream, WritesOrdinalsAlwaysAndEmptyValuesNever) {
  TSampleForm form(nullptr);
  form.SetName("F");
  auto* w = new TSampleWidget(&form);
  // Nothing but the name is set, so the text below shows what a fresh widget writes. Count and
  // Enabled are left out because they stand at their defaults; Font.Name appears because the font
  // starts with a name that is not empty.
  w->SetName("W");
  const std::string text = WriteComponentText(form);
  // No default declared: ordinals and sets always; empty strings and a zero date never.
  EXPECT_EQ(text,
            "object F: TSampleForm\n"
            "  object W: TSampleWidget\n"
            "    Mask = 0\n"
            "    Big = 0\n"
            "    Shape = shCircle\n"
            "    Shapes = []\n"
            "    Font.Name = 'Sans'\n"
            "  end\n"
            "end\n");
}

TEST_F(FormStream, UnreadableTextNamesTheLineAndLeavesNothing) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"object F: TSampleForm\n  object W: TNoSuchClass\n  end\nend", "Line 2: Class TNoSuchClass not found"},
      {"object F: TSampleForm\n  object W: TSampleWidget\n    Colour = 1\n  end\nend",
       "Line 3: Property Colour does not exist"},
      {"object F: TSampleForm\n  object W: TSampleWidget\n    Count = 'seven'\n  end\nend",
       "Line 3: Invalid value for property Count"},
      {"object F: TSampleForm\n  object W: TSampleWidget\n    Count = 4294967296\n  end\nend",
       "Line 3: Value 4294967296 out of range for property Count"},
      {"object F: TSampleForm\n  object W: TSampleWidget\n    Shape = shOval\n  end\nend",
       "Line 3: Invalid value for property Shape"},
      {"object F: TSampleForm\n  object W: TSampleWidget\n    OnClick = Nowhere\n  end\nend",
       "Line 3: Method Nowhere not found in TSampleForm"},
      {"object F: TSampleForm\n  object W: TSampleWidget\n    Caption = 'x'\n",
       "Line 4: 'end' expected for object W"},
      {"object F: TSampleForm\n  object W: TSampleWidget\n    Caption = 'open\n  end\nend",
       "Line 3: Unterminated string"},
      {"object F: TSampleWidget\nend", "Line 1: The text describes a TSampleWidget, not a TSampleForm"},
      {"object F: TSampleForm\n  object W: TSampleWidget\n    Buddy = Nowhere\n  end\nend",
       "Line 3: Component Nowhere not found"},
      {"object F: TSampleForm\n  object W: TSampleWidget\n    Buddy = F\n  end\nend",
       "Line 3: Invalid value for property Buddy"},
      {"object F: TSampleForm\n  object W: TSampleWidget\n    Buddy = L\n  end\n  object L: TSampleForm\n  "
       "end\nend",
       "Line 3: Invalid value for property Buddy"},
      {"object F: TSampleForm\n  object W: TSampleWidget\n  end\n  object W: TSampleWidget\n  end\nend",
       "Line 4: A component named W already exists"},
      // Written back it would stand elsewhere: a component that cannot hold another does not.
      {"object F: TSampleForm\n  object W: TSampleWidget\n    object X: TFailingWidget\n    end\n  end\nend",
       "Line 3: A TFailingWidget cannot be held by a TSampleWidget"},
  };
  for (const Case& c : cases) {
    TSampleForm form(nullptr);
    try {
      ReadComponentText(form, c.text);
      ADD_FAILURE() << c.text;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // Objects created before the faulty line must be freed again, so W is gone even where it was
    // complete.
    EXPECT_EQ(form.ComponentCount(), 0) << c.text;
    // The form itself outlives the failed read, so no reading or loading flag may stay set on it.
    EXPECT_TRUE(form.ComponentState().Empty()) << c.text;
  }
}

TEST_F(FormStream, RefusesNestingDeeperThanAnyFormBeforeTheStackRunsOut) {
  // Puts the given number of nameless widgets inside each other. The second loop runs once more
  // than the first to close the form as well.
  auto nested = [](int levels) {
    std::string text = "object F: TSampleForm\n";
    for (int i = 0; i < levels; ++i) text += "object TSampleWidget\n";
    for (int i = 0; i <= levels; ++i) text += "end\n";
    return text;
  };
  {
    TSampleForm form(nullptr);
    ReadComponentText(form, nested(255));  // 256 levels with the form
    EXPECT_EQ(form.ComponentCount(), 255);
  }
  for (int levels : {256, 100000}) {
    TSampleForm form(nullptr);
    try {
      ReadComponentText(form, nested(levels));
      ADD_FAILURE() << levels;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Line 257: Objects nested deeper than 256 levels");
    }
    EXPECT_EQ(form.ComponentCount(), 0);
  }
}

TEST_F(FormStream, ReadsTheExtremesOfInt64) {
  // The lowest value has no positive counterpart in 64 bits: 9223372036854775808 alone is out of
  // range, so the sign must count before the range is checked. A $ marks hexadecimal digits and
  // may follow the minus sign.
  struct Case {
    const char* value;
    int64_t expected;
  } cases[] = {{"-$8000000000000000", INT64_MIN},
               {"-9223372036854775808", INT64_MIN},
               {"$7FFFFFFFFFFFFFFF", INT64_MAX},
               {"-$1", -1}};
  for (const Case& c : cases) {
    TSampleForm form(nullptr);
    ReadComponentText(form, std::string("object F: TSampleForm\n  object W: TSampleWidget\n    Big = ") +
                                c.value + "\n  end\nend");
    EXPECT_EQ(form.FindComponent<TSampleWidget>("W")->Big(), c.expected) << c.value;
  }
}

TEST_F(FormStream, WritesFloatsThatReadBack) {
  // Whole values past the Int64 range are written without a point or an exponent.
  for (double v : {8.48888888888888918016e20, -1e19, 1e300, 5e-324, 45351.5}) {
    TSampleForm form(nullptr);
    form.SetName("F");
    auto* w = new TSampleWidget(&form);
    w->SetName("W");
    w->SetWhen(v);
    TSampleForm copy(nullptr);
    ReadComponentText(copy, WriteComponentText(form));
    // Compares exactly, not within a tolerance: the text must carry enough digits to give back the
    // same double, down to the smallest one, 5e-324.
    EXPECT_EQ(copy.FindComponent<TSampleWidget>("W")->When(), v);
  }
  TSampleForm form(nullptr);
  // Such large whole numbers are accepted for a floating-point property only. This one is 2^63,
  // one more than Big can hold.
  EXPECT_THROW(ReadComponentText(form,
                                 "object F: TSampleForm\n  object W: TSampleWidget\n"
                                 "    Big = 9223372036854775808\n  end\nend"),
               EReadError);
}

TEST_F(FormStream, ResolvesReferencesToComponentsDeclaredLater) {
  TSampleForm form(nullptr);
  // A names B before B exists and B names A in return, so no order of creation would do; the
  // references have to wait until both are there.
  ReadComponentText(form, R"(object F: TSampleForm
  object A: TSampleWidget
    Buddy = B
  end
  object B: TSampleWidget
    Buddy = A
  end
end)");
  auto* a = form.FindComponent<TSampleWidget>("A");
  auto* b = form.FindComponent<TSampleWidget>("B");
  EXPECT_EQ(a->Buddy(), b);
  EXPECT_EQ(b->Buddy(), a);
}

TEST_F(FormStream, IdentifiersMatchAlikeUnderEveryLocale) {
  // Under a Turkish C library locale tolower('I') is not 'i'. Where none is installed the
  // test still holds under the C locale.
  struct RestoreLocale {
    // Called with null, setlocale only reports the current locale. The name is copied because a
    // later call may overwrite the returned string, and the destructor puts the locale back even
    // when the test leaves early.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    ~RestoreLocale() { std::setlocale(LC_ALL, saved.c_str()); }
  } restore;
  for (const char* name : {"C", "tr_TR.UTF-8", "tr_TR.ISO-8859-9"}) {
    if (!std::setlocale(LC_ALL, name)) continue;
    EXPECT_TRUE(SameText("Items", "ITEMS")) << name;
    EXPECT_FALSE(SameText("\xc3\xa4", "\xc3\x84")) << name;  // ASCII letters only
    TStringList list;
    list.Add("file");
    EXPECT_EQ(list.IndexOf("FILE"), 0) << name;
    TSampleForm form(nullptr);
    ReadComponentText(form,
                      "OBJECT F: TSAMPLEFORM\n  OBJECT W: TSAMPLEWIDGET\n    CAPTION = 'x'\n  END\nEND");
    // Finds the widget by a lower-case name, although the text declares it in capitals.
    EXPECT_EQ(form.FindComponent<TSampleWidget>("w")->Caption(), "x") << name;
    TSampleForm other(nullptr);
    // The byte E4 is a letter in ISO-8859-9, but an identifier takes ASCII letters only, so it is
    // refused there too.
    EXPECT_THROW(ReadComponentText(other, "object F: TSampleForm\n  object \xe4: TSampleWidget\n  end\nend"),
                 EReadError)
        << name;
  }
}

TEST_F(FormStream, AWriterFailurePassesThroughAndFreesWhatWasCreated) {
  TSampleForm form(nullptr);
  // The exception from the property's writer arrives with its own type. A was complete by then and
  // still has to be freed together with T.
  EXPECT_THROW(ReadComponentText(form,
                                 "object F: TSampleForm\n  object A: TSampleWidget\n  end\n"
                                 "  object T: TFailingWidget\n    Trap = 1\n  end\nend"),
               EConvertError);
  EXPECT_EQ(form.ComponentCount(), 0);
  // A name that the writer could not write back as an identifier is refused by its writer.
  EXPECT_THROW(ReadComponentText(form,
                                 "object F: TSampleForm\n  object W: TSampleWidget\n    Name = 'a b'\n"
                                 "  end\nend"),
               Exception);
  EXPECT_EQ(form.ComponentCount(), 0);
}

TEST_F(FormStream, CreatesTheRootFromItsClass) {
  // Here the first line of the text chooses the class of the root, where the other tests read into
  // a form that already exists.
  auto root = CreateComponentFromText("object Main: TSampleForm\n  object W: TSampleWidget\n  end\nend");
  ASSERT_TRUE(root->Is<TSampleForm>());
  EXPECT_EQ(root->ComponentCount(), 1);
  EXPECT_THROW(CreateComponentFromText("object X: TUnknown\nend"), EReadError);
}

TEST_F(FormStream, KeepsWhereADesignerShowsAComponentThatIsNoControl) {
  TSampleForm form(nullptr);
  // The widgets publish no Left or Top, so the reader packs these into DesignInfo: Left in the low
  // 16 bits and Top in the high 16.
  ReadComponentText(form,
                    "object F: TSampleForm\n  object A: TSampleWidget\n    Count = 2\n    Left = -8\n"
                    "    Top = 300\n  end\n  object B: TSampleWidget\n    Top = 16\n  end\nend");
  auto* a = form.FindComponent<TSampleWidget>("A");
  // The low half holds -8 as FFF8, and the cast to a signed 16-bit type brings the sign back.
  EXPECT_EQ(static_cast<int16_t>(a->DesignInfo() & 0xFFFF), -8);
  EXPECT_EQ(a->DesignInfo() >> 16, 300);
  // B gives no Left, so its low half stays 0.
  EXPECT_EQ(form.FindComponent("B")->DesignInfo(), 16 << 16);
  // Written after the published properties, each half only when not 0, and read back alike.
  const std::string text = WriteComponentText(form);
  EXPECT_NE(text.find("    Font.Name = 'Sans'\n    Left = -8\n    Top = 300\n  end\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("    Font.Name = 'Sans'\n    Top = 16\n  end\n"), std::string::npos) << text;
  TSampleForm copy(nullptr);
  ReadComponentText(copy, text);
  EXPECT_EQ(copy.FindComponent("A")->DesignInfo(), a->DesignInfo());
  EXPECT_EQ(WriteComponentText(copy), text);
  TSampleForm other(nullptr);
  // Each half is a signed 16-bit number, so 40000 is beyond the limit of 32767.
  EXPECT_THROW(ReadComponentText(other,
                                 "object F: TSampleForm\n  object A: TSampleWidget\n    Left = 40000\n"
                                 "  end\nend"),
               EReadError);
  // Left is a plain number with nothing beneath it, so a dotted path is refused.
  EXPECT_THROW(ReadComponentText(other,
                                 "object F: TSampleForm\n  object A: TSampleWidget\n    Left.X = 4\n"
                                 "  end\nend"),
               EReadError);
}

}  // namespace
}  // namespace sample
