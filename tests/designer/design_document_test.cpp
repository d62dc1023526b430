// The document of a form being designed: placing, names, moving and sizing, undo, copy and
// paste, and the stored text it opens and saves.
#include "design_document.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/rtl/properties.h"
#include "quillon/vcl/controls.h"
#include "quillon/vcl/extctrls.h"
#include "support/pack_classes.h"
#include "support/temp_tree.h"

namespace quillon::designer {
namespace {

using testing::PackClasses;
using testing::PlainRoundTrip;
using testing::StandardClasses;

// An unknown name throws with that name in the message, so a misspelt class fails its test with a
// readable reason instead of through a null reference. PackClasses() comes before the lookup on
// every call, so no test depends on another having run first.
const rtl::TClass& ClassNamed(const char* name) {
  PackClasses();
  const rtl::TClass* cls = rtl::FindClass(name);
  if (!cls) throw std::runtime_error(std::string("no class ") + name);
  return *cls;
}

// The cast is unchecked, so the component must be a control. A non-visual one such as TCRC, or a
// null from FindComponent, must not be passed; the tests measure non-visual components through
// DesignRect instead.
vcl::TControl& ControlOf(rtl::TComponent* c) {
  return *static_cast<vcl::TControl*>(c);
}

// Binary mode keeps line ends as they are on disk, so the comparison with a saved text is byte for
// byte. A file that can't be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Lets a test check a selection it holds no pointers to, such as one restored by Undo or made by
// PasteText. The order of the components is kept and counts in the comparison.
std::vector<std::string> Names(const std::vector<rtl::TComponent*>& components) {
  std::vector<std::string> out;
  for (const rtl::TComponent* c : components) out.push_back(c->Name());
  return out;
}

TEST(DesignDocument, ANewFormIsForm1OfASensibleSizeWithNothingToUndo) {
  DesignDocument doc;
  EXPECT_EQ(doc.Form().Name(), "Form1");
  EXPECT_EQ(doc.Form().ClassName(), "TForm1");
  EXPECT_EQ(doc.Form().Caption(), "Form1");
  EXPECT_GE(doc.Form().ClientWidth(), 400);
  EXPECT_GE(doc.Form().ClientHeight(), 300);
  EXPECT_TRUE(doc.Form().Designing());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(doc.CanUndo());
  // The selection of a form with nothing on it is the form itself, not an empty list.
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{&doc.Form()});
  EXPECT_EQ(doc.FileName(), "");
}

TEST(DesignDocument, PlacesEveryPackComponentAndStandardControlWithFreshNames) {
  DesignDocument doc;
  std::vector<const rtl::TClass*> classes = PackClasses();
  // The counts are asserted, not just expected, because the total of 26 further down is built on
  // them: 7 of the pack and 6 standard ones, placed twice.
  ASSERT_EQ(classes.size(), 7u);
  for (const rtl::TClass* cls : StandardClasses()) classes.push_back(cls);
  ASSERT_EQ(classes.size(), 13u);
  for (int round = 1; round <= 2; ++round)
    for (const rtl::TClass* cls : classes) {
      // A null parent means the form, and a width and height of 0 ask for the class's own size.
      rtl::TComponent* c = doc.Place(*cls, nullptr, QRect(8, 8, 0, 0));
      // The name drops the leading T of the class and adds the round, so TButton gives Button1 in
      // the first round and Button2 in the second.
      const std::string expected = std::string(cls->ClassName().substr(1)) + std::to_string(round);
      EXPECT_EQ(c->Name(), expected);
      EXPECT_TRUE(c->Designing()) << expected;
      EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{c});
    }
  EXPECT_EQ(doc.Form().ComponentCount(), 26);
  EXPECT_TRUE(doc.IsModified());
  // Captions and texts show the name, as placed.
  EXPECT_EQ(ControlOf(doc.Form().FindComponent("Button2")).Caption(), "Button2");
  EXPECT_EQ(ControlOf(doc.Form().FindComponent("Edit1")).Text(), "Edit1");
  // A non-visual component is a square on the form, kept where it was put.
  EXPECT_EQ(doc.DesignRect(*doc.Form().FindComponent("FindFiles2")),
            QRect(8, 8, kNonVisualSize, kNonVisualSize));
  // The lowest number not in use, whatever the letter case of the names in use.
  doc.SetSelection({doc.Form().FindComponent("Button1")});
  doc.DeleteSelection();
  // With Label1 and LABEL3 left, 2 is free again. The next label takes it, and the one after must
  // skip 3, which is in use in capitals, and become Label4.
  doc.Form().FindComponent("Label2")->SetName("LABEL3");
  EXPECT_EQ(doc.Place(ClassNamed("TButton"), nullptr, QRect())->Name(), "Button1");
  EXPECT_EQ(doc.Place(ClassNamed("TLabel"), nullptr, QRect())->Name(), "Label2");
  EXPECT_EQ(doc.Place(ClassNamed("TLabel"), nullptr, QRect())->Name(), "Label4");
}

TEST(DesignDocument, PlacesIntoAPanelOrGroupBoxKeptInside) {
  DesignDocument doc;
  rtl::TComponent* panel = doc.Place(ClassNamed("TPanel"), nullptr, QRect(10, 20, 200, 100));
  rtl::TComponent* box = doc.Place(ClassNamed("TGroupBox"), nullptr, QRect(10, 130, 200, 100));
  // In a panel of 200 by 100 a button of 75 by 25 can start at 200 - 75 = 125 and 100 - 25 = 75 at
  // the most, so the 150, 90 asked for here ends as 125, 75.
  rtl::TComponent* button = doc.Place(ClassNamed("TButton"), panel, QRect(150, 90, 0, 0));
  EXPECT_EQ(ControlOf(button).Parent(), panel);
  EXPECT_EQ(ControlOf(button).BoundsRect(), (vcl::TBounds{125, 75, 75, 25}));  // pushed back inside
  // DesignRect answers in the form's client coordinates while BoundsRect is relative to the
  // parent: the panel's 10, 20 plus 125, 75 gives 135, 95.
  EXPECT_EQ(doc.DesignRect(*button), QRect(135, 95, 75, 25));
  rtl::TComponent* edit = doc.Place(ClassNamed("TEdit"), box, QRect(5, 20, 300, 30));
  EXPECT_EQ(ControlOf(edit).Parent(), box);
  EXPECT_EQ(ControlOf(edit).Width(), 200);  // no wider than the box
  // A button holds no controls: what is placed into it goes on the form.
  rtl::TComponent* label = doc.Place(ClassNamed("TLabel"), button, QRect(1, 1, 0, 0));
  EXPECT_EQ(ControlOf(label).Parent(), &doc.Form());
  // The saved text holds the button inside the panel, which the plain reader reads so.
  const std::string text = doc.SaveToText();
  EXPECT_EQ(PlainRoundTrip(text), text);
}

TEST(DesignDocument, MovesAndSizesTheSelectionInsideTheParentNeverBelowZero) {
  DesignDocument doc;
  rtl::TComponent* a = doc.Place(ClassNamed("TButton"), nullptr, QRect(10, 10, 0, 0));
  rtl::TComponent* b = doc.Place(ClassNamed("TButton"), nullptr, QRect(100, 10, 0, 0));
  rtl::TComponent* crc = doc.Place(ClassNamed("TCRC"), nullptr, QRect(300, 200, 0, 0));
  // Two controls and a non-visual component together, since a control keeps its place in its
  // bounds while the test can read the third one's only through DesignRect.
  doc.SetSelection({a, b, crc});
  doc.MoveSelection(1, 2);
  EXPECT_EQ(ControlOf(a).BoundsRect(), (vcl::TBounds{11, 12, 75, 25}));
  EXPECT_EQ(ControlOf(b).BoundsRect(), (vcl::TBounds{101, 12, 75, 25}));
  EXPECT_EQ(doc.DesignRect(*crc).topLeft(), QPoint(301, 202));
  // Each component is held at the edge by itself, not the group as a whole: the first button would
  // go to -39, -38 and stops at 0, 0, while the second still moves the full way from 101 to 51.
  // The distance between them shrinks from 90 to 51.
  doc.MoveSelection(-50, -50);
  EXPECT_EQ(ControlOf(a).Left(), 0);
  EXPECT_EQ(ControlOf(a).Top(), 0);
  EXPECT_EQ(ControlOf(b).Left(), 51);
  // 75 + 8 is 83, while 25 - 30 would be -5 and becomes 0.
  doc.ResizeSelection(8, -30);
  EXPECT_EQ(ControlOf(a).Width(), 83);
  EXPECT_EQ(ControlOf(a).Height(), 0);
  // Sizing passes over the non-visual component, whose square has a fixed size.
  EXPECT_EQ(doc.DesignRect(*crc).size(), QSize(kNonVisualSize, kNonVisualSize));
  doc.ResizeSelection(5000, 5000);
  // Growth ends at the parent's edge, counted from where the control stands: the second button
  // starts at 51, so its left plus its width must come to the client width. The first stands at 0,
  // 0 and can take the whole height.
  EXPECT_EQ(ControlOf(b).Left() + ControlOf(b).Width(), doc.Form().ClientWidth());
  EXPECT_EQ(ControlOf(a).Height(), doc.Form().ClientHeight());
  doc.MoveSelection(5000, 5000);
  // QRect::bottomRight() is the last point inside the rectangle, one less than left plus width and
  // top plus height, so 1 is added both ways before comparing with the client size.
  EXPECT_EQ(doc.DesignRect(*crc).bottomRight() + QPoint(1, 1),
            QPoint(doc.Form().ClientWidth(), doc.Form().ClientHeight()));
}

TEST(DesignDocument, UndoesAndRedoesEveryStepWithASensibleSelection) {
  DesignDocument doc;
  // One saved text for the start and one after each step: texts[i] is the form after step i. There
  // are 7 entries for 6 steps, and the loop further down walks them backwards.
  std::vector<std::string> texts{doc.SaveToText()};
  QSignalSpy changed(&doc, &DesignDocument::Changed);
  rtl::TComponent* panel = doc.Place(ClassNamed("TPanel"), nullptr, QRect(10, 10, 200, 100));
  texts.push_back(doc.SaveToText());
  doc.Place(ClassNamed("TButton"), panel, QRect(10, 10, 0, 0));
  texts.push_back(doc.SaveToText());
  doc.MoveSelection(1, 0);
  texts.push_back(doc.SaveToText());
  // The button stands at 11 inside the panel, so only 11 of the 100 can be moved.
  doc.MoveSelection(-100, 0);  // against the edge: one step still
  texts.push_back(doc.SaveToText());
  // The caption is set on the control itself, behind the document's back. Only the call of
  // Modified() that follows makes the document compare and record a step.
  ControlOf(doc.Form().FindComponent("Button1")).SetCaption("Go");  // as the inspector does
  doc.Modified();
  texts.push_back(doc.SaveToText());
  doc.SetSelection({panel});
  doc.DeleteSelection();
  EXPECT_EQ(doc.Form().ComponentCount(), 0);
  texts.push_back(doc.SaveToText());
  doc.Modified();  // nothing changed: no step
  // The 7 stands for two placements, two moves, two calls of Modified() and one delete. It is a
  // lower bound, so an action may signal more than once.
  EXPECT_GE(changed.count(), 7);

  // Starts at i = 6, where an undo must give texts[5], and ends at i = 1, which gives texts[0].
  // CanUndo() is asserted first, so a missing step stops the test instead of comparing wrong
  // texts.
  for (size_t i = texts.size() - 1; i > 0; --i) {
    ASSERT_TRUE(doc.CanUndo());
    doc.Undo();
    EXPECT_EQ(doc.SaveToText(), texts[i - 1]) << i;
    // Undoing a placement or a delete changes which components exist, so the selection must hold
    // nothing but the form or components it owns now.
    for (rtl::TComponent* c : doc.Selection()) EXPECT_TRUE(c == &doc.Form() || c->Owner() == &doc.Form());
  }
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(doc.IsModified());  // back at the text opened
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{&doc.Form()});
  // The first redo places the panel again. The two after it place the button and move it by 1, so
  // both leave Button1 selected.
  doc.Redo();
  EXPECT_EQ(Names(doc.Selection()), std::vector<std::string>{"Panel1"});
  doc.Redo();
  doc.Redo();
  EXPECT_EQ(Names(doc.Selection()), std::vector<std::string>{"Button1"});
  while (doc.CanRedo()) doc.Redo();
  EXPECT_EQ(doc.SaveToText(), texts.back());
  // Undoing the delete brings the panel back, selected, with the button inside it.
  doc.Undo();
  EXPECT_EQ(Names(doc.Selection()), std::vector<std::string>{"Panel1"});
  // The parent is checked too: a button put back directly on the form would still be found by its
  // name.
  EXPECT_EQ(ControlOf(doc.Form().FindComponent("Button1")).Parent(), doc.Form().FindComponent("Panel1"));
  // A new step after undoing drops what could be redone.
  doc.MoveSelection(0, 1);
  EXPECT_FALSE(doc.CanRedo());
}

TEST(DesignDocument, CopiesAndPastesBetweenDocumentsWithFreshNamesAndReferencesKept) {
  DesignDocument source;
  rtl::TComponent* panel = source.Place(ClassNamed("TPanel"), nullptr, QRect(10, 10, 200, 100));
  rtl::TComponent* button = source.Place(ClassNamed("TButton"), panel, QRect(10, 10, 0, 0));
  rtl::TComponent* list = source.Place(ClassNamed("TDrivesListBox"), panel, QRect(90, 10, 0, 0));
  rtl::TComponent* crc = source.Place(ClassNamed("TCRC"), nullptr, QRect(300, 8, 0, 0));
  // Gives the list a reference to a component outside the panel. The paste must carry it over to
  // the copy, whatever name that copy gets.
  rtl::SetPropValue(*list, "PopupMenu", static_cast<rtl::TObject*>(crc));
  ControlOf(button).SetCaption("It's");
  source.SetSelection({panel, crc, button});  // the button goes along inside the panel
  const std::string text = source.CopySelectionText();
  // rfind with position 0 can match only at the start, so this reads as "begins with".
  EXPECT_EQ(text.rfind("object Panel1: TPanel\n", 0), 0u) << text;
  // The two spaces show that the button is nested in the panel's block. CRC1 in the next check has
  // none, so it is a block of its own beside the panel.
  EXPECT_NE(text.find("\n  object Button1: TButton\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nobject CRC1: TCRC\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("TForm1"), std::string::npos) << text;

  DesignDocument target;
  // These take the names Button1, CRC1 and DrivesListBox1 in the target, so three of the four
  // pasted components need a new number. Panel1 is free there and stays.
  rtl::TComponent* other_button = target.Place(ClassNamed("TButton"), nullptr, QRect(0, 0, 0, 0));
  rtl::TComponent* other_crc = target.Place(ClassNamed("TCRC"), nullptr, QRect(100, 100, 0, 0));
  target.Place(ClassNamed("TDrivesListBox"), nullptr, QRect(0, 30, 0, 0));
  rtl::TComponent* box = target.Place(ClassNamed("TGroupBox"), nullptr, QRect(0, 100, 300, 200));
  target.SetSelection({box});
  target.PasteText(text);
  // Only the outermost pasted components are selected; the button and the list arrive inside
  // Panel1.
  EXPECT_EQ(Names(target.Selection()), (std::vector<std::string>{"Panel1", "CRC2"}));
  auto* pasted_button = target.Form().FindComponent("Button2");
  ASSERT_NE(pasted_button, nullptr);
  EXPECT_EQ(other_button->Name(), "Button1");
  EXPECT_EQ(other_crc->Name(), "CRC1");
  auto* pasted_list = target.Form().FindComponent("DrivesListBox2");
  ASSERT_NE(pasted_list, nullptr);
  // The target has a CRC1 of its own, so looking the reference up by its old name would find the
  // wrong component. It must follow the copy, now CRC2.
  EXPECT_EQ(rtl::ValueAsObject(rtl::GetPropValue(*pasted_list, "PopupMenu")),
            target.Form().FindComponent("CRC2"));
  // The apostrophe has to survive the quoting of strings in the text, both when written and when
  // read.
  EXPECT_EQ(ControlOf(pasted_button).Caption(), "It's");
  // The group box was the selection when the paste began, so it became the parent.
  EXPECT_EQ(ControlOf(target.Form().FindComponent("Panel1")).Parent(), box);
  EXPECT_EQ(ControlOf(pasted_button).Parent(), target.Form().FindComponent("Panel1"));

  // One component's block is what the form writer writes for it alone.
  source.SetSelection({crc});
  EXPECT_EQ(source.CopySelectionText(), rtl::WriteComponentText(*crc));

  // Pasted onto the same parent, the copies go below the selection.
  source.SetSelection({button, list});
  const std::string two = source.CopySelectionText();
  source.PasteText(two);
  ASSERT_EQ(Names(source.Selection()), (std::vector<std::string>{"Button2", "DrivesListBox2"}));
  rtl::TComponent* copy = source.Selection().front();
  EXPECT_EQ(ControlOf(copy).Parent(), panel);
  EXPECT_EQ(ControlOf(copy).Left(), ControlOf(button).Left());
  const int bottom = std::max(ControlOf(button).Top() + ControlOf(button).Height(),
                              ControlOf(list).Top() + ControlOf(list).Height());
  // The copy goes 8 below the lower end of the two originals, but not out of the panel, which is
  // 100 high: a button of 25 can start at 75 at the most.
  EXPECT_EQ(ControlOf(copy).Top(), std::min(bottom + 8, 100 - ControlOf(copy).Height()));
  // Not pasted: the reference stays with the one there.
  EXPECT_EQ(rtl::ValueAsObject(rtl::GetPropValue(*source.Selection()[1], "PopupMenu")), crc);
  // The whole paste is one step, so a single undo takes the button's copy away again.
  source.Undo();
  EXPECT_EQ(source.Form().FindComponent("Button2"), nullptr);
}

TEST(DesignDocument, APasteThatCannotBeReadAddsNothing) {
  DesignDocument doc;
  rtl::TComponent* button = doc.Place(ClassNamed("TButton"), nullptr, QRect(0, 0, 0, 0));
  const std::string before = doc.SaveToText();
  struct Case {
    const char* text;
    const char* line;
  };
  for (const Case& c :
       {Case{"object Button1: TButton\n  Left = 1\nend\nobject Edit1: TEdit\n  Nope = 2\nend\n", "Line 5"},
        Case{"Caption = 'x'\n", "Line 1"}, Case{"object Button1: TButton\nend\nCaption = 'x'\n", "Line 3"},
        Case{"", "Line 1"}, Case{"object B: TButton\nend\nobject F: TForm\nend\n", "Line 3"}}) {
    try {
      doc.PasteText(c.text);
      ADD_FAILURE() << c.text;
    } catch (const rtl::EReadError& e) {
      EXPECT_EQ(std::string(e.Message()).substr(0, std::strlen(c.line) + 1), std::string(c.line) + ":")
          << e.Message();
    }
    EXPECT_EQ(doc.SaveToText(), before);
    // The same pointer, not just the same name: the button that was there has not been replaced by
    // an equal one.
    EXPECT_EQ(doc.Form().FindComponent("Button1"), button);
  }
}

TEST(DesignDocument, OpensAndSavesTheDemoFormToTheSameValues) {
  // The form holds components of the pack, and nothing else here calls PackClasses() before the
  // load, as ClassNamed does in other tests.
  PackClasses();
  const std::string original = ReadFile(DEMO_FORM);
  DesignDocument doc;
  doc.LoadFromFile(DEMO_FORM);
  EXPECT_EQ(doc.FileName(), DEMO_FORM);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.Form().ClassName(), "TForm1");
  EXPECT_EQ(doc.Form().Caption(), "Demo for Quillon");
  EXPECT_EQ(doc.Form().BoundsRect(), (vcl::TBounds{192, 139, 544, 419}));
  // Every control where the demo shows it, on the form's client area.
  EXPECT_EQ(doc.DesignRect(*doc.Form().FindComponent("ListView1")), QRect(0, 0, 536, 183));
  EXPECT_EQ(doc.DesignRect(*doc.Form().FindComponent("Label7")).topLeft(), QPoint(8, 183 + 96));
  EXPECT_EQ(doc.DesignRect(*doc.Form().FindComponent("Button1")), QRect(453, 352 + 9, 75, 25));
  EXPECT_EQ(doc.DesignRect(*doc.Form().FindComponent("Edit2")), QRect(256, 352 + 8, 121, 21));
  // The text saved reads, with the plain reader, to what the original reads to.
  const std::string saved = doc.SaveToText();
  EXPECT_EQ(PlainRoundTrip(saved), PlainRoundTrip(original));
  // Stricter than the check before it: the saved text is already in the form the plain reader and
  // writer give, not merely equal once it has been through them.
  EXPECT_EQ(saved, PlainRoundTrip(original));
  EXPECT_NE(saved.find("OnClick = Button1Click"), std::string::npos);
  std::vector<std::string> handlers;
  doc.GetMethods([&handlers](const std::string& n) { handlers.push_back(n); });
  // The names are compared in order, and the form's own handler stands between those of two
  // controls.
  EXPECT_EQ(handlers, (std::vector<std::string>{"Button1Click", "FormShow", "ListView1Click"}));

  test::TempTree tree;
  const std::string path = tree.Path("Unit1.dfm");
  // A move by nothing must leave the text as it was, so the file is still compared with the text
  // taken before it.
  doc.MoveSelection(0, 0);
  doc.SaveToFile(path);
  // A successful save makes the path the document's own. The two failing calls below must throw
  // and leave that name alone.
  EXPECT_EQ(doc.FileName(), path);
  EXPECT_EQ(ReadFile(path), saved);
  EXPECT_THROW(doc.SaveToFile(tree.Path("missing/Unit1.dfm")), rtl::Exception);
  EXPECT_THROW(doc.LoadFromFile(tree.Path("missing.dfm")), rtl::Exception);
  EXPECT_EQ(doc.FileName(), path);
}

TEST(DesignDocument, ATextThatCannotBeReadNamesTheLineAndKeepsTheOldForm) {
  DesignDocument doc;
  doc.Place(ClassNamed("TButton"), nullptr, QRect(0, 0, 0, 0));
  // Kept to show later that a failed load leaves the same form object in place, not a rebuilt one
  // with the same text.
  vcl::TForm* form = &doc.Form();
  const std::string before = doc.SaveToText();
  QSignalSpy changed(&doc, &DesignDocument::Changed);
  // In turn: an unknown property, an event given a string instead of a method's name, an unknown
  // class, a root that is no form, and a text that ends before its object does.
  for (const char* text : {"object Form2: TForm2\n  object B: TButton\n    Nope = 1\n  end\nend\n",
                           "object Form2: TForm2\n  Caption = 'x'\n  OnShow = 'y'\nend\n",
                           "object Form2: TForm2\n  object B: TNoSuchClass\n  end\nend\n",
                           "object Form2: TButton\nend\n", "object Form2: TForm2\n\n  Width = 10\n"}) {
    try {
      doc.LoadFromText(text);
      ADD_FAILURE() << text;
    } catch (const rtl::EReadError& e) {
      EXPECT_EQ(std::string(e.Message()).rfind("Line ", 0), 0u) << e.Message();
    }
    EXPECT_EQ(&doc.Form(), form);
    EXPECT_EQ(doc.SaveToText(), before);
  }
  try {
    doc.LoadFromText("object Form2: TForm2\n  object B: TButton\n    Nope = 1\n  end\nend\n");
  } catch (const rtl::EReadError& e) {
    EXPECT_EQ(std::string(e.Message()).rfind("Line 3: ", 0), 0u) << e.Message();
  }
  // No failed load may signal a change, and the step of placing the button must still be there to
  // undo.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(doc.CanUndo());
}

TEST(DesignDocument, NonVisualComponentsKeepTheirPlaceInTheSavedText) {
  PackClasses();
  DesignDocument doc;
  doc.LoadFromFile(DEMO_FORM);
  // The demo's form gives its three no place: they stand in a row, and the text keeps none.
  rtl::TComponent* finder = doc.Form().FindComponent("FindFiles1");
  EXPECT_EQ(doc.DesignRect(*finder), QRect(0, 0, kNonVisualSize, kNonVisualSize));
  // The row starts at 0, 0 and leaves 8 between the squares, so the second begins at
  // kNonVisualSize + 8 and the third at twice that.
  EXPECT_EQ(doc.DesignRect(*doc.Form().FindComponent("CRC1")).topLeft(), QPoint(kNonVisualSize + 8, 0));
  EXPECT_EQ(doc.DesignRect(*doc.Form().FindComponent("FileProperties1")).topLeft(),
            QPoint(2 * (kNonVisualSize + 8), 0));
  // The block ends right after its last property, so the place in the row is only for showing and
  // is not written as Left and Top.
  EXPECT_NE(doc.SaveToText().find("    fsDirectory = False\n  end\n"), std::string::npos);
  doc.SetSelection({finder});
  doc.MoveSelection(40, 24);
  const std::string saved = doc.SaveToText();
  EXPECT_NE(saved.find("    fsDirectory = False\n    Left = 40\n    Top = 24\n  end\n"), std::string::npos)
      << saved;
  DesignDocument again;
  again.LoadFromText(saved);
  EXPECT_EQ(again.DesignRect(*again.Form().FindComponent("FindFiles1")).topLeft(), QPoint(40, 24));
  // Only components without a stored place stand in the row. FindFiles1 now has one, so CRC1 moves
  // up to the first position.
  EXPECT_EQ(again.DesignRect(*again.Form().FindComponent("CRC1")).topLeft(), QPoint(0, 0));
  // The plain reader takes them too, as a program reads the form.
  EXPECT_EQ(PlainRoundTrip(saved), saved);
}

TEST(DesignDocument, SelectionKeepsOnlyTheFormsComponentsAndFallsBackToTheForm) {
  DesignDocument doc;
  rtl::TComponent* a = doc.Place(ClassNamed("TButton"), nullptr, QRect());
  QSignalSpy spy(&doc, &DesignDocument::SelectionChanged);
  DesignDocument other;
  // A duplicate, the form beside a component, another document's form and a null are all dropped.
  // What is left is the button, which Place had already selected, hence no signal.
  doc.SetSelection({a, a, &doc.Form(), &other.Form(), nullptr});
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{a});
  EXPECT_EQ(spy.count(), 0);  // it was selected already
  doc.SetSelection({});
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{&doc.Form()});
  EXPECT_TRUE(doc.IsSelected(&doc.Form()));
  doc.SelectAll();
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{a});
  // One signal for falling back to the form and one for SelectAll, which takes the components
  // without the form.
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(doc.CopySelectionText().rfind("object Button1: TButton\n", 0), 0u);
  doc.SetSelection({});
  // The form itself is not copied, so with only the form selected the text is empty.
  EXPECT_EQ(doc.CopySelectionText(), "");
  doc.DeleteSelection();  // the form stays
  EXPECT_EQ(doc.Form().ComponentCount(), 1);
}

TEST(DesignDocument, RemovingComponentsForGoodForgetsTheSteps) {
  DesignDocument doc;
  rtl::TComponent* a = doc.Place(ClassNamed("TButton"), nullptr, QRect());
  rtl::TComponent* crc = doc.Place(ClassNamed("TCRC"), nullptr, QRect());
  // The list refers to the component about to be removed, to show that the reference is cleared
  // and not left pointing at it.
  rtl::SetPropValue(*doc.Place(ClassNamed("TDrivesListBox"), nullptr, QRect()), "PopupMenu",
                    static_cast<rtl::TObject*>(crc));
  doc.SetSelection({a, crc});
  QSignalSpy selection(&doc, &DesignDocument::SelectionChanged);
  // Unlike DeleteSelection, this can't be undone: the steps before it are dropped as well. The
  // form still counts as modified, though there is nothing to undo.
  doc.RemoveComponents({crc});
  EXPECT_EQ(selection.count(), 1);
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{a});
  EXPECT_EQ(rtl::ValueAsObject(rtl::GetPropValue(*doc.Form().FindComponent("DrivesListBox1"), "PopupMenu")),
            nullptr);
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(doc.CanRedo());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.Form().ComponentCount(), 2);
}

}  // namespace
}  // namespace quillon::designer
