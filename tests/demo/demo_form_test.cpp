// The demo's form read from its stored description, off screen: its components in their order, every
// stored value, the handlers bound by name, and the layout before and after the window is shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>

#include "Unit1.h"
#include "quillon/rtl/path_syntax.h"
#include "quillon/rtl/properties.h"

namespace quillon::demo {
namespace {

using rtl::TValue;

TValue Str(const char* s) {
  return std::string(s);
}
// Widens to int64_t, so that a width, a colour and the bits of a set give the same kind of TValue
// to compare.
TValue Int(int64_t v) {
  return v;
}
// Enum properties are compared by ordinal; the cast is explicit because a scoped enum does not
// convert to an integer by itself.
template <class E>
TValue Ord(E e) {
  return static_cast<int64_t>(e);
}

// The names are compared as whole lists, so a component that is missing, extra or out of place
// fails. There are 29: 5 up to GroupBox1, the 18 labels inside it, then Panel1 and its 5 controls.
TEST(DemoForm, ComponentsInTheirOrderAndNesting) {
  TForm1 form(nullptr);
  std::vector<std::string> names;
  for (int32_t i = 0; i < form.ComponentCount(); ++i) names.push_back(form.Components(i)->Name());
  std::vector<std::string> expected = {"FindFiles1", "ListView1", "CRC1", "FileProperties1", "GroupBox1"};
  for (int i = 1; i <= 18; ++i) expected.push_back("Label" + std::to_string(i));
  for (const char* n : {"Panel1", "Button1", "Label19", "Edit1", "Label20", "Edit2"}) expected.push_back(n);
  EXPECT_EQ(names, expected);

  // Counts direct children only: 3 here, 18 in the group and 5 in the panel make 26, and
  // FindFiles1, CRC1 and FileProperties1 have no place in this tree. It asserts because
  // Controls(0) to Controls(2) are read next.
  ASSERT_EQ(form.ControlCount(), 3);
  EXPECT_EQ(form.Controls(0), form.ListView1);
  EXPECT_EQ(form.Controls(1), form.GroupBox1);
  EXPECT_EQ(form.Controls(2), form.Panel1);
  EXPECT_EQ(form.GroupBox1->ControlCount(), 18);
  for (vcl::TLabel* label : {form.Label1, form.Label2, form.Label10, form.Label18})
    EXPECT_EQ(label->Parent(), form.GroupBox1);
  for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{form.Button1, form.Label19, form.Edit1,
                                                                form.Label20, form.Edit2})
    EXPECT_EQ(c->Parent(), form.Panel1) << c->Name();
}

TEST(DemoForm, EveryStoredValue) {
  TForm1 form(nullptr);
  struct Case {
    rtl::TComponent* component;
    const char* property;
    TValue expected;
  };
  const std::string root(rtl::DefaultRootPath());  // "/", and "C:\\" on Windows
  // Read before the form is shown, so the size is the stored one although WindowState already says
  // maximized. Of the 544 by 419 outside, 8 and 27 go to the frame, which leaves 536 by 392.
  // Anchors is a set and is compared by its bits.
  const std::vector<Case> cases = {
      {&form, "Caption", Str("Demo for Quillon")},
      {&form, "Left", Int(192)},
      {&form, "Top", Int(139)},
      {&form, "Width", Int(544)},
      {&form, "Height", Int(419)},
      {&form, "ClientWidth", Int(536)},
      {&form, "ClientHeight", Int(392)},
      {&form, "Position", Ord(vcl::TPosition::poScreenCenter)},
      {&form, "WindowState", Ord(vcl::TWindowState::wsMaximized)},
      {&form, "Color", Int(vcl::clBtnFace)},
      {&form, "PixelsPerInch", Int(96)},
      {&form, "TextHeight", Int(13)},
      {form.ListView1, "Align", Ord(vcl::TAlign::alClient)},
      {form.ListView1, "ViewStyle", Ord(vcl::TViewStyle::vsReport)},
      {form.ListView1, "TabOrder", Int(0)},
      {form.GroupBox1, "Align", Ord(vcl::TAlign::alBottom)},
      {form.GroupBox1, "Caption", Str("File")},
      {form.GroupBox1, "TabOrder", Int(1)},
      {form.Panel1, "Align", Ord(vcl::TAlign::alBottom)},
      {form.Panel1, "BevelOuter", Ord(vcl::TBevelCut::bvNone)},
      {form.Panel1, "Caption", Str("")},
      {form.Panel1, "TabOrder", Int(2)},
      {form.Button1, "Caption", Str("Start")},
      {form.Button1, "Anchors", Int(vcl::TAnchors{vcl::TAnchorKind::akRight}.Bits())},
      {form.Button1, "TabOrder", Int(0)},
      {form.Button1, "Width", Int(75)},
      {form.Button1, "Height", Int(25)},
      {form.Button1, "Top", Int(9)},
      {form.Label19, "Caption", Str("File Mask: ")},
      {form.Label20, "Caption", Str("Search Dir:")},
      {form.Edit1, "Text", Str("*.*")},
      {form.Edit1, "TabOrder", Int(1)},
      {form.Edit2, "Text", Str(root.c_str())},
      {form.Edit2, "TabOrder", Int(2)},
      {form.FindFiles1, "SearchDir", Str(root.c_str())},
      {form.FindFiles1, "FileMask", Str("*.txt")},
      {form.FindFiles1, "fsHidden", TValue(false)},
      {form.FindFiles1, "fsSysFiles", TValue(false)},
      {form.FindFiles1, "fsVolumeID", TValue(false)},
      {form.FindFiles1, "fsDirectory", TValue(false)},
      {form.CRC1, "InitValue", Int(0)},
      {form.CRC1, "CRC", Int(0)},
      {form.FileProperties1, "Attribute", Int(0)},
      {form.FileProperties1, "FileSize", Int(0)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rtl::GetPropValue(*c.component, c.property), c.expected)
        << c.component->Name() << "." << c.property;

  // Font: the stored one, which the desktop lacks, so its sans-serif font stands in.
  EXPECT_EQ(form.Font()->Name(), "MS Sans Serif");
  // A negative height is the size of the characters without the leading, so -11 becomes a pixel
  // size of 11 in the QFont below.
  EXPECT_EQ(form.Font()->Height(), -11);
  EXPECT_EQ(form.Font()->Charset(), vcl::DEFAULT_CHARSET);
  EXPECT_EQ(form.Font()->Color(), vcl::clWindowText);
  EXPECT_TRUE(form.Font()->Style().Empty());
  EXPECT_EQ(form.Label1->Font()->ToQFont().family(), QApplication::font().family());
  EXPECT_EQ(form.Label1->Font()->ToQFont().pixelSize(), 11);

  struct Column {
    const char* caption;
    int32_t width;
  };
  // The widths add up to 750, more than the 536 of the client area, so the columns must keep them
  // rather than be fitted to the list.
  const std::vector<Column> columns = {{"Name", 90},         {"FullName", 150},    {"ShortName", 100},
                                       {"Size", 60},         {"Date Create", 100}, {"Last Write", 100},
                                       {"Last Access", 100}, {"Attribute", 50}};
  ASSERT_EQ(form.ListView1->Columns()->Count(), static_cast<int32_t>(columns.size()));
  for (size_t i = 0; i < columns.size(); ++i) {
    const vcl::TListColumn* column = form.ListView1->Columns()->Items(static_cast<int32_t>(i));
    EXPECT_EQ(column->Caption(), columns[i].caption);
    EXPECT_EQ(column->Width(), columns[i].width) << columns[i].caption;
    // Checks the Qt header as well as the column object, since the width has to reach the widget
    // that draws it.
    EXPECT_EQ(form.ListView1->TreeView()->header()->sectionSize(static_cast<int>(i)), columns[i].width);
  }

  // The labels: where they stand, their captions, and the height of their text (they size themselves).
  struct Label {
    vcl::TLabel* label;
    int32_t left, top;
    const char* caption;
  };
  // Positions count from the parent, so Label19 at 8, 8 stands in the panel and not over the
  // group's first row. In the group the rows are 16 apart, from 16 to 144, with captions at 8 and
  // values at 96.
  const std::vector<Label> labels = {
      {form.Label1, 8, 16, "CRC:"},
      {form.Label2, 96, 16, "0"},
      {form.Label3, 8, 32, "Short Name:"},
      {form.Label11, 96, 32, ""},
      {form.Label4, 8, 48, "File Path:"},
      {form.Label12, 96, 48, ""},
      {form.Label5, 8, 64, "File Name:"},
      {form.Label13, 96, 64, ""},
      {form.Label6, 8, 80, "File Last Access:"},
      {form.Label14, 96, 80, ""},
      {form.Label7, 8, 96, "File Last Write:"},
      {form.Label15, 96, 96, ""},
      {form.Label8, 8, 112, "File Extention:"},
      {form.Label16, 96, 112, ""},
      {form.Label9, 8, 128, "File Creation:"},
      {form.Label17, 96, 128, ""},
      {form.Label10, 8, 144, "Attribute:"},
      {form.Label18, 96, 144, ""},
      {form.Label19, 8, 8, "File Mask: "},
      {form.Label20, 200, 8, "Search Dir:"},
  };
  const int text_height = QFontMetrics(form.Label1->Font()->ToQFont()).height();
  for (const auto& l : labels) {
    EXPECT_EQ(l.label->Left(), l.left) << l.label->Name();
    EXPECT_EQ(l.label->Top(), l.top) << l.label->Name();
    EXPECT_EQ(l.label->Caption(), l.caption) << l.label->Name();
    EXPECT_EQ(l.label->Height(), text_height) << l.label->Name();
    EXPECT_TRUE(l.label->AutoSize());
  }
  // The captions fit before the value labels and the edit boxes, in the stand-in font too.
  EXPECT_LE(form.Label6->Left() + form.Label6->Width(), 96);
  EXPECT_LE(form.Label20->Left() + form.Label20->Width(), form.Edit2->Left());
  EXPECT_LE(form.Label19->Left() + form.Label19->Width(), form.Edit1->Left());
}

// A binding has two sides: the name kept from the stored form and the callable found for it. A
// name that was read but not bound would pass the first three checks and fail the last three.
TEST(DemoForm, HandlersBoundByName) {
  TForm1 form(nullptr);
  EXPECT_EQ(form.EventHandlerName("OnShow"), "FormShow");
  EXPECT_EQ(form.Button1->EventHandlerName("OnClick"), "Button1Click");
  EXPECT_EQ(form.ListView1->EventHandlerName("OnClick"), "ListView1Click");
  EXPECT_TRUE(form.OnShow());
  EXPECT_TRUE(form.Button1->OnClick());
  EXPECT_TRUE(form.ListView1->OnClick());
}

TEST(DemoForm, LayoutAsStoredThenMaximizedWithTheButtonTenPixelsFromTheEdge) {
  TForm1 form(nullptr);
  // Bounds are left, top, width and height. The two bottom-aligned controls keep their heights and
  // the list gets the rest: 392 - 169 - 40 = 183, so the group starts at 183 and the panel at 183
  // + 169 = 352.
  EXPECT_EQ(form.ListView1->BoundsRect(), (vcl::TBounds{0, 0, 536, 183}));
  EXPECT_EQ(form.GroupBox1->BoundsRect(), (vcl::TBounds{0, 183, 536, 169}));
  EXPECT_EQ(form.Panel1->BoundsRect(), (vcl::TBounds{0, 352, 536, 40}));
  EXPECT_EQ(form.Button1->Left(), 453);  // 8 from the panel's right edge, as stored

  form.Show();
  // The maximized size arrives through events, so they must run before the client size is read.
  QApplication::processEvents();
  EXPECT_TRUE(form.Widget()->isMaximized());
  const int client_width = form.Widget()->width();
  const int client_height = form.Widget()->height();
  EXPECT_GT(client_width, 536);
  // 209 is the group's 169 plus the panel's 40, so all the extra height goes to the list.
  EXPECT_EQ(form.ListView1->BoundsRect(), (vcl::TBounds{0, 0, client_width, client_height - 209}));
  EXPECT_EQ(form.GroupBox1->BoundsRect(), (vcl::TBounds{0, client_height - 209, client_width, 169}));
  EXPECT_EQ(form.Panel1->BoundsRect(), (vcl::TBounds{0, client_height - 40, client_width, 40}));
  // The gap was 8 before Show (536 - 453 - 75) and is 10 from here on, at each size tried below.
  EXPECT_EQ(form.Panel1->Width() - form.Button1->Left() - form.Button1->Width(), 10);

  form.Widget()->showNormal();
  form.Widget()->resize(700, 500);
  QApplication::processEvents();
  EXPECT_EQ(form.Panel1->Width(), 700);
  EXPECT_EQ(form.Panel1->Width() - form.Button1->Left() - form.Button1->Width(), 10);
  // QRect::right() is the last pixel inside, left + width - 1, hence the + 1. This asks the Qt
  // widget itself, where the line above asks the form's own figures.
  EXPECT_EQ(form.Button1->Widget()->geometry().right() + 1, 700 - 10);

  // Made as small as it goes, by code and by the window manager, every control stays in sight: "Start"
  // clear of the folder box, the list above the group, the group above the search bar.
  form.SetBounds(0, 0, 100, 100);
  form.Widget()->resize(50, 50);
  QApplication::processEvents();
  EXPECT_GE(form.Button1->Left(), form.Edit2->Left() + form.Edit2->Width() + 8);
  EXPECT_EQ(form.Panel1->Width() - form.Button1->Left() - form.Button1->Width(), 10);
  // With the list at its least, 80 + 169 + 40 gives a window 289 high.
  EXPECT_GE(form.ListView1->Height(), 80);
  EXPECT_EQ(form.GroupBox1->Top(), form.ListView1->Height());
  EXPECT_EQ(form.Panel1->Top() + form.Panel1->Height(), form.Widget()->height());
  form.Close();
}

}  // namespace
}  // namespace quillon::demo
