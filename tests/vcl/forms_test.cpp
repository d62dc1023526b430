// A form read from its stored description: values, parents, bound handlers, fonts and the layout of
// aligned and anchored children as the window changes size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>
#include <limits>

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/vcl/comctrls.h"
#include "quillon/vcl/extctrls.h"
#include "quillon/vcl/forms.h"
#include "quillon/vcl/stdctrls.h"

namespace quillon::vcl {
namespace {

// The sizes fit together: a window of 408 x 327 has a client area of 400 x 300, and Bar at Top 260
// with Height 40 ends at its lower edge. List is stored 200 high, but alClient stretches it to the
// 260 above the bar. List comes first in the text yet has TabOrder 1, so creation order and tab
// order differ.
constexpr std::string_view kFormText = R"(object TestForm: TTestForm
  Left = 10
  Top = 20
  Width = 408
  Height = 327
  Caption = 'Test'
  Font.Height = -11
  Font.Name = 'No Such Font Family'
  OnShow = FormShow
  object List: TListView
    Left = 0
    Top = 0
    Width = 400
    Height = 200
    Align = alClient
    Columns = <
      item
        Caption = 'One'
        Width = 90
      end
      item
        Caption = 'Two'
      end>
    TabOrder = 1
    ViewStyle = vsReport
    OnClick = ListClick
  end
  object Bar: TPanel
    Left = 0
    Top = 260
    Width = 400
    Height = 40
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 0
    object Go: TButton
      Left = 317
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akRight]
      Caption = 'Go'
      Cursor = crHourGlass
      TabOrder = 0
      OnClick = GoClick
    end
    object Note: TLabel
      Left = 8
      Top = 8
      Width = 100
      Height = 13
      Caption = 'Note:'
    end
    object Box: TEdit
      Left = 120
      Top = 8
      Width = 121
      Height = 21
      TabOrder = 1
      Text = 'typed'
    end
  end
end
)";

class TTestForm : public TForm {
  QUILLON_CLASS(TTestForm)

 public:
  // The whole form is read inside the constructor: a test gets either a finished form or the
  // exception of the reader. The counters below already hold their zeros when the body starts.
  explicit TTestForm(rtl::TComponent* AOwner, std::string_view text = kFormText) : TForm(AOwner) {
    ReadForm(text);
  }
  void FormShow(rtl::TObject*) { ++shows; }
  void GoClick(rtl::TObject*) { ++go_clicks; }
  void ListClick(rtl::TObject*) { ++list_clicks; }
  // Looks a component up by name on the form itself, which also finds nested ones: Go sits in Bar
  // and is still reached through the form.
  template <class T>
  T* Get(std::string_view name) const {
    return FindComponent<T>(name);
  }
  int shows = 0, go_clicks = 0, list_clicks = 0;
};

// The names given here are the ones the stored text uses for OnShow and OnClick. A new handler
// must be added here as well as declared, because a name the reader cannot resolve stops it with
// "Method ... not found".
const rtl::TClass& TTestForm::StaticClass() {
  // Built once, at the first call, and shared by all forms of this class; the argument fetches the
  // description of TForm first, so the parent is ready before the child.
  static const rtl::TClass cls = rtl::ClassBuilder<TTestForm>("TTestForm", &TForm::StaticClass())
                                     .Method("FormShow", &TTestForm::FormShow)
                                     .Method("GoClick", &TTestForm::GoClick)
                                     .Method("ListClick", &TTestForm::ListClick)
                                     .Build();
  return cls;
}

TEST(Forms, StoredValuesReachTheControls) {
  TTestForm form(nullptr);
  struct Case {
    const char* component;
    const char* property;
    rtl::TValue expected;
  };
  // An empty component name stands for the form. Enumerations, sets and cursors are compared as
  // int64_t, a set as its bits, so the expected values need that type too. ClientHeight is not in
  // the text: it follows from Height, 327 less 27 for the frame, which is 300.
  const std::vector<Case> cases = {
      {"", "Caption", std::string("Test")},
      {"", "Width", int64_t{408}},
      {"", "ClientHeight", int64_t{300}},
      {"List", "Align", int64_t{static_cast<int>(TAlign::alClient)}},
      {"List", "ViewStyle", int64_t{static_cast<int>(TViewStyle::vsReport)}},
      {"List", "TabOrder", int64_t{1}},
      {"Bar", "TabOrder", int64_t{0}},
      {"Bar", "BevelOuter", int64_t{static_cast<int>(TBevelCut::bvNone)}},
      {"Go", "Anchors", int64_t{TAnchors{TAnchorKind::akRight}.Bits()}},
      {"Go", "Caption", std::string("Go")},
      {"Go", "Cursor", int64_t{crHourGlass}},
      {"Box", "Text", std::string("typed")},
      {"Box", "TabOrder", int64_t{1}},
  };
  for (const auto& c : cases) {
    rtl::TComponent* target = *c.component ? form.FindComponent(c.component) : &form;
    ASSERT_NE(target, nullptr) << c.component;
    EXPECT_EQ(rtl::GetPropValue(*target, c.property), c.expected) << c.component << "." << c.property;
  }
  EXPECT_EQ(form.Get<TButton>("Go")->Parent(), form.Get<TPanel>("Bar"));
  EXPECT_EQ(form.Get<TPanel>("Bar")->Parent(), &form);
  // The Qt widgets must be nested the same way as the controls, since Qt places a child relative
  // to its own parent widget.
  EXPECT_EQ(form.Get<TButton>("Go")->Widget()->parentWidget(), form.Get<TPanel>("Bar")->Widget());
  EXPECT_EQ(form.Get<TButton>("Go")->Widget()->cursor().shape(), Qt::WaitCursor);
  EXPECT_EQ(form.Get<TEdit>("Box")->EditWidget()->text(), "typed");

  const TListColumns* columns = form.Get<TListView>("List")->Columns();
  ASSERT_EQ(columns->Count(), 2);
  EXPECT_EQ(columns->Items(0)->Caption(), "One");
  EXPECT_EQ(columns->Items(0)->Width(), 90);
  EXPECT_EQ(columns->Items(1)->Width(), 50);  // the default
  EXPECT_EQ(form.Get<TListView>("List")->TreeView()->header()->sectionSize(0), 90);
  EXPECT_EQ(form.Get<TListView>("List")->Model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
            "Two");
}

TEST(Forms, HandlersAreBoundByName) {
  TTestForm form(nullptr);
  EXPECT_EQ(form.Get<TButton>("Go")->EventHandlerName("OnClick"), "GoClick");
  // The form has not been shown yet; QTest hands the mouse events straight to the widget, so the
  // click still arrives.
  QTest::mouseClick(form.Get<TButton>("Go")->ButtonWidget(), Qt::LeftButton);
  EXPECT_EQ(form.go_clicks, 1);
  form.Show();
  EXPECT_TRUE(form.Visible());
  // Reading the form must not fire OnShow: the count covers construction and Show together and is
  // 1.
  EXPECT_EQ(form.shows, 1);
  form.Close();
}

TEST(Forms, UnknownFontFallsBackToTheDesktopFontAndChildrenFollowTheForm) {
  TTestForm form(nullptr);
  TLabel* note = form.Get<TLabel>("Note");
  EXPECT_TRUE(note->ParentFont());
  // The stored name stays as it was read, and the fallback happens only in ToQFont, so an unknown
  // font is not lost from the form's own data.
  EXPECT_EQ(note->Font()->Name(), "No Such Font Family");
  EXPECT_EQ(note->Font()->ToQFont().family(), QApplication::font().family());
  // A negative height gives the size in pixels: -11 becomes 11.
  EXPECT_EQ(note->Font()->ToQFont().pixelSize(), 11);

  // The label sized itself to its caption in that font, and does so again when either changes.
  QFontMetrics metrics(note->Font()->ToQFont());
  EXPECT_EQ(note->Width(), metrics.horizontalAdvance("Note:"));
  EXPECT_EQ(note->Height(), metrics.height());
  note->SetCaption("A longer note");
  EXPECT_EQ(note->Width(), metrics.horizontalAdvance("A longer note"));
  // Note has no font stored, so it follows its form: the change made here must reach it and size
  // it again.
  form.Font()->SetHeight(-20);
  EXPECT_EQ(note->Font()->ToQFont().pixelSize(), 20);
  EXPECT_EQ(note->Height(), QFontMetrics(note->Font()->ToQFont()).height());
  note->Font()->SetHeight(-9);  // its own font from now on
  EXPECT_FALSE(note->ParentFont());
  // Note has left the form's font by setting its own, so -30 here must leave its 9 pixels alone.
  form.Font()->SetHeight(-30);
  EXPECT_EQ(note->Font()->ToQFont().pixelSize(), 9);
}

TEST(Forms, AlignedAndAnchoredChildrenFollowTheWindow) {
  TTestForm form(nullptr);
  auto* list = form.Get<TListView>("List");
  auto* bar = form.Get<TPanel>("Bar");
  auto* go = form.Get<TButton>("Go");
  // The bottom bar takes its 40 first and the client-aligned list gets what remains, 300 - 40 =
  // 260.
  EXPECT_EQ(list->BoundsRect(), (TBounds{0, 0, 400, 260}));
  EXPECT_EQ(bar->BoundsRect(), (TBounds{0, 260, 400, 40}));
  EXPECT_EQ(go->Left(), 317);

  form.SetBounds(10, 20, 808, 427);  // client 800 x 400
  EXPECT_EQ(list->BoundsRect(), (TBounds{0, 0, 800, 360}));
  EXPECT_EQ(bar->BoundsRect(), (TBounds{0, 360, 800, 40}));
  // Go started 400 - 317 - 75 = 8 from the panel's right edge; at a width of 800 that puts it at
  // 800 - 75 - 8 = 717.
  EXPECT_EQ(go->Left(), 717);  // right edge still 8 from the panel's
  EXPECT_EQ(list->Widget()->geometry(), QRect(0, 0, 800, 360));

  // Go moves to 800 - 75 - 10 = 715. The next resize leaves a client width of 500, where the same
  // distance means 415; a layout that kept the old distance would put it at 417.
  go->SetLeft(bar->Width() - go->Width() - 10);  // the distance measured anew from here
  form.SetBounds(10, 20, 508, 427);
  EXPECT_EQ(bar->Width() - go->Left() - go->Width(), 10);

  // The window manager resizes the window: the form's values and the layout follow.
  form.Show();
  // The widget stands for the client area, so 600 on the Qt side is 600 plus the frame in the
  // form's own Width.
  form.Widget()->resize(600, 300);
  EXPECT_EQ(form.Width(), 600 + kFrameWidth);
  EXPECT_EQ(bar->BoundsRect(), (TBounds{0, 260, 600, 40}));
  EXPECT_EQ(bar->Width() - go->Left() - go->Width(), 10);

  bar->SetVisible(false);  // a hidden bar leaves its room to the list
  EXPECT_EQ(list->Height(), 300);
  form.Close();
}

TEST(Forms, AControlEmbeddedInAQtLayoutFollowsIt) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  layout->setContentsMargins(0, 0, 0, 0);
  // Declared after host, so the panel is destroyed first, while the widget that contains it still
  // exists.
  TPanel panel(nullptr);
  auto* child = new TButton(&panel);
  child->SetParent(&panel);
  child->SetAlign(TAlign::alClient);
  layout->addWidget(panel.Widget());
  host.resize(300, 120);
  host.show();
  // The layout reaches the panel through Qt events, so sizes are read only after these have run;
  // the same goes for the second resize.
  QApplication::processEvents();
  EXPECT_EQ(panel.Width(), 300);
  EXPECT_EQ(panel.Height(), 120);
  // The bevel takes one pixel on each side: 300 - 2 = 298 and 120 - 2 = 118.
  EXPECT_EQ(child->BoundsRect(), (TBounds{1, 1, 298, 118}));  // inside the panel's raised bevel
  host.resize(500, 200);
  QApplication::processEvents();
  EXPECT_EQ(child->BoundsRect(), (TBounds{1, 1, 498, 198}));
  // Taken out of the layout before the panel goes out of scope, so that the layout holds no item
  // for a widget about to be destroyed.
  layout->removeWidget(panel.Widget());
}

TEST(Forms, TabOrderRenumbersSiblings) {
  TTestForm form(nullptr);
  auto* list = form.Get<TListView>("List");
  auto* bar = form.Get<TPanel>("Bar");
  // List was stored with 1 and Bar with 0. Moving List to the front pushes Bar to 1, so no number
  // is used twice or left out.
  list->SetTabOrder(0);
  EXPECT_EQ(list->TabOrder(), 0);
  EXPECT_EQ(bar->TabOrder(), 1);
  bar->SetTabOrder(99);  // past the end: last
  EXPECT_EQ(bar->TabOrder(), 1);
  auto* extra = new TButton(&form);
  extra->SetParent(&form);
  EXPECT_EQ(extra->TabOrder(), 2);  // a new control comes last
}

TEST(Forms, StoredTabOrderMakesTheFocusChain) {
  // The controls are created as A, B, C but numbered to give B, C, A, so creation order alone
  // cannot pass the check.
  TTestForm form(nullptr, R"(object TestForm: TTestForm
  object A: TButton
    TabOrder = 2
  end
  object B: TEdit
    TabOrder = 0
  end
  object C: TButton
    TabOrder = 1
  end
end
)");
  auto* a = form.Get<TButton>("A");
  auto* b = form.Get<TEdit>("B");
  auto* c = form.Get<TButton>("C");
  // The three in Qt's focus chain from B on, past the widgets that hold them.
  std::vector<QWidget*> chain;
  QWidget* w = b->Widget();
  // The focus chain is a ring that also runs through other widgets, so those are skipped. The
  // limit of 100 steps ends the walk if one of the three is not in it, and the comparison below
  // then fails instead of the loop running forever.
  for (int steps = 0; chain.size() < 3 && steps < 100; ++steps, w = w->nextInFocusChain())
    if (w == a->Widget() || w == b->Widget() || w == c->Widget()) chain.push_back(w);
  EXPECT_EQ(chain, (std::vector<QWidget*>{b->Widget(), c->Widget(), a->Widget()}));
  delete b;  // the others close up
  EXPECT_EQ(c->TabOrder(), 0);
  EXPECT_EQ(a->TabOrder(), 1);
  // Two controls remain with the numbers 0 and 1, so a 2 in the written text would be a number
  // left from before the delete.
  EXPECT_EQ(rtl::WriteComponentText(form).find("TabOrder = 2"), std::string::npos);
}

// A windowed control freed on its own leaves its parent's focus order as one taken out does, whether
// the order was asked for before or not.
TEST(Forms, AFreedWindowedChildLeavesTheTabOrder) {
  // No TabOrder is stored, so the buttons are numbered as they were created: A 0, B 1, C 2.
  TTestForm form(nullptr, R"(object TestForm: TTestForm
  object A: TButton
  end
  object B: TButton
  end
  object C: TButton
  end
end
)");
  auto* a = form.Get<TButton>("A");
  auto* c = form.Get<TButton>("C");
  EXPECT_EQ(c->TabOrder(), 2);
  delete form.Get<TButton>("B");
  EXPECT_EQ(a->TabOrder(), 0);
  EXPECT_EQ(c->TabOrder(), 1);
  auto* d = new TButton(&form);
  d->SetParent(&form);
  // The new button is numbered after the two that remain, 0 and 1; had B kept its place, this
  // would be 3.
  EXPECT_EQ(d->TabOrder(), 2);
}

TEST(Forms, WrittenBackAFormReadsTheSame) {
  const TTestForm original(nullptr);
  const std::string text = rtl::WriteComponentText(original);
  const TTestForm copy(nullptr, text);
  // The two written texts are compared, not the written one with kFormText: what must hold is that
  // reading and writing again changes nothing.
  EXPECT_EQ(rtl::WriteComponentText(copy), text);
  // Only what differs from each kind's own defaults is written: the form's font once, no Visible or TabStop,
  // so the children still follow the form's font after the trip.
  size_t fonts = 0;
  // Counts the places where the font height is written; each search starts one past the last hit,
  // or it would find the same one again.
  for (size_t at = text.find("Font.Height"); at != std::string::npos; at = text.find("Font.Height", at + 1))
    ++fonts;
  EXPECT_EQ(fonts, 1u) << text;
  EXPECT_EQ(text.find("Visible"), std::string::npos) << text;
  EXPECT_EQ(text.find("TabStop"), std::string::npos) << text;
  EXPECT_TRUE(copy.Get<TLabel>("Note")->ParentFont());
  EXPECT_NE(text.find("OnClick = GoClick"), std::string::npos) << text;
  EXPECT_NE(text.find("Anchors = [akRight]"), std::string::npos) << text;
  EXPECT_NE(text.find("Cursor = crHourGlass"), std::string::npos) << text;
}

// Anchored to the right and the bottom, inside a group box (whose caption takes room from aligned
// children only), a raised panel and a panel in a group box: nothing may move on a trip.
constexpr std::string_view kAnchoredText = R"(object TestForm: TTestForm
  Left = 10
  Top = 20
  Width = 508
  Height = 427
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Color = clBtnFace
  PixelsPerInch = 96
  TextHeight = 13
  object Group: TGroupBox
    Left = 8
    Top = 8
    Width = 300
    Height = 200
    Anchors = [akLeft, akTop, akRight, akBottom]
    TabOrder = 0
    Caption = 'Group'
    object Corner: TButton
      Left = 210
      Top = 160
      Width = 75
      Height = 25
      Anchors = [akRight, akBottom]
      TabOrder = 0
      Caption = 'Corner'
    end
    object Stretch: TEdit
      Left = 8
      Top = 20
      Width = 280
      Height = 21
      Anchors = [akLeft, akTop, akRight]
      TabOrder = 1
      Text = 'stretch'
    end
    object Inner: TPanel
      Left = 8
      Top = 60
      Width = 280
      Height = 90
      Anchors = [akLeft, akTop, akRight, akBottom]
      TabOrder = 2
      object Deep: TButton
        Left = 190
        Top = 55
        Width = 75
        Height = 25
        Anchors = [akRight, akBottom]
        TabOrder = 0
        Caption = 'Deep'
      end
    end
  end
  object Raised: TPanel
    Left = 0
    Top = 359
    Width = 500
    Height = 41
    Align = alBottom
    TabOrder = 1
    object Go: TButton
      Left = 417
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akRight]
      TabOrder = 0
      Caption = 'Go'
    end
  end
end
)";

TEST(Forms, AnchoredControlsDoNotMoveOnATrip) {
  std::string text(kAnchoredText);
  // Each trip reads what the last one wrote, so a shift of a single pixel would show and add up.
  // The comparison is with the whole text, so kAnchoredText must keep the writer's own order of
  // properties and its exact spacing.
  for (int trip = 0; trip < 3; ++trip) {
    const TTestForm form(nullptr, text);
    const std::string written = rtl::WriteComponentText(form);
    EXPECT_EQ(written, kAnchoredText) << "trip " << trip;
    text = written;
  }
  // And they still follow their parents once loaded.
  TTestForm form(nullptr, kAnchoredText);
  // The window grows by 100 both ways. Group and Inner are anchored on all four sides and grow by
  // 100 too, so Corner moves from 210, 160 to 310, 260 and Deep from 190, 55 to 290, 155. Stretch
  // only widens, 280 to 380, and Go shifts from 417 to 517.
  form.SetBounds(10, 20, 608, 527);
  EXPECT_EQ(form.Get<TGroupBox>("Group")->BoundsRect(), (TBounds{8, 8, 400, 300}));
  EXPECT_EQ(form.Get<TButton>("Corner")->BoundsRect(), (TBounds{310, 260, 75, 25}));
  EXPECT_EQ(form.Get<TEdit>("Stretch")->Width(), 380);
  EXPECT_EQ(form.Get<TButton>("Deep")->BoundsRect(), (TBounds{290, 155, 75, 25}));
  EXPECT_EQ(form.Get<TButton>("Go")->Left(), 517);
}

// Positions and sizes beyond what a widget can take: the reader refuses them in the text, and code that
// sets them directly gets them clamped, with every sum on the way to Qt inside 32 bits (UBSan watches).
TEST(Forms, BoundsBeyondAWidgetsRangeAreRefusedOrClamped) {
  for (const char* property : {"Left", "Top", "Width", "Height"}) {
    // The last value is one more than the largest coordinate allowed, 16777215, which the form
    // after this loop reads without complaint.
    for (const char* value : {"2147483647", "-2147483648", "16777216"}) {
      // The property stands on the third line of the text, which is the line number the expected
      // message carries.
      const std::string text = std::string("object TestForm: TTestForm\n  object X: TButton\n    ") +
                               property + " = " + value + "\n  end\nend\n";
      try {
        TTestForm form(nullptr, text);
        ADD_FAILURE() << text;
      } catch (const rtl::EReadError& e) {
        EXPECT_EQ(e.Message(),
                  std::string("Line 3: Value ") + value + " out of range for property " + property);
      }
    }
  }
  const TTestForm edge(nullptr,
                       "object TestForm: TTestForm\n  object X: TButton\n    Top = 16777215\n  end\nend\n");
  EXPECT_EQ(edge.FindComponent<TButton>("X")->Top(), kMaxCoordinate);

  TTestForm form(nullptr, "object TestForm: TTestForm\nend\n");
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  auto* far = new TButton(&form);
  far->SetParent(&form);
  // Anchored right and bottom, so the distances to the form's far edges have to be worked out from
  // the extreme values as well.
  far->SetAnchors(TAnchors{TAnchorKind::akRight, TAnchorKind::akBottom});
  far->SetBounds(kMax, kMax, kMax, kMax);
  EXPECT_EQ(far->BoundsRect(), (TBounds{kMaxCoordinate, kMaxCoordinate, kMaxCoordinate, kMaxCoordinate}));
  far->SetBounds(kMin, kMin, kMin, kMin);
  // Positions are clamped on both sides, but a size has its lower limit at 0.
  EXPECT_EQ(far->BoundsRect(), (TBounds{-kMaxCoordinate, -kMaxCoordinate, 0, 0}));
  for (int i = 0; i < 3; ++i) {  // bars taller together than 32 bits can count
    // With the height clamped to 16777215, three bars come to 50331645, which fits in 32 bits; the
    // heights as asked for would not.
    auto* bar = new TPanel(&form);
    bar->SetParent(&form);
    bar->SetBevelWidth(kMax);
    bar->SetBounds(0, 0, kMax, kMax);
    bar->SetAlign(i == 1 ? TAlign::alBottom : TAlign::alTop);
  }
  form.SetBounds(0, 0, kMax, kMax);
  form.SetClientWidth(kMax);
  // Goes from the largest form straight to the smallest, so the anchored button and the aligned
  // bars are laid out again over the widest span. The button had no width before and must still
  // have none.
  form.SetBounds(kMin, kMin, kMin, kMin);
  EXPECT_EQ(far->Widget()->geometry().width(), 0);
}

// The classic group box: the frame's top edge runs through the caption's middle, left of the caption
// and right of it, and nothing crosses the room below it where the first row of children stands.
TEST(Forms, AGroupBoxDrawsItsCaptionOnTheFrameLine) {
  TGroupBox box(nullptr);
  box.SetCaption("File");
  box.SetBounds(0, 0, 200, 60);
  // Drawn into an image without showing the box, so the pixels can be examined one by one.
  const QImage image = box.Widget()->grab().toImage();
  const QFontMetrics metrics(box.Widget()->font());
  const int line = metrics.height() / 2;
  const int caption_end = 8 + metrics.horizontalAdvance("File") + 4;
  // Sampled inside the frame, well right of the short caption and 8 below the line, and used as
  // the colour that counts as empty.
  const QColor background = image.pixelColor(100, line + 8);
  auto differs = [&](int x, int y) { return image.pixelColor(x, y) != background; };
  EXPECT_TRUE(differs(4, line)) << "frame left of the caption";
  EXPECT_TRUE(differs(150, line)) << "frame right of the caption";
  EXPECT_FALSE(differs(4, line - 3)) << "nothing above the frame";
  // Starts two rows below the line to leave room for its thickness, and keeps to x from 3 to 196,
  // clear of the side edges. In rows the caption can reach, its columns are left out: with a font
  // 14 high the line is at 7, rows 9 to 13 skip the caption and rows 14 and 15 are checked right
  // across.
  for (int y = line + 2; y < 16; ++y)
    for (int x = 3; x < 197; x += 7)
      if (y >= metrics.height() || x < 8 || x > caption_end) {
        ASSERT_FALSE(differs(x, y)) << x << "," << y;
      }
}

// A non-visual component, which cannot hold controls.
class TPlainComponent : public rtl::TComponent {
  QUILLON_CLASS(TPlainComponent)

 public:
  using rtl::TComponent::TComponent;
};

const rtl::TClass& TPlainComponent::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TPlainComponent>("TPlainComponent", &rtl::TComponent::StaticClass())
          .Creatable()
          .Build();
  return cls;
}

TEST(Forms, ControlsAndComponentsStayWhereTheTextPutsThemOrAreRefused) {
  // The reader looks classes up by name, so this must come before any text that names
  // TPlainComponent; otherwise the reading would stop at the unknown class instead of at the
  // nesting under test.
  rtl::RegisterClass(TPlainComponent::StaticClass());
  struct Case {
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"object TestForm: TTestForm\n  object P: TPlainComponent\n    object B: TButton\n    end\n  "
       "end\nend\n",
       "Line 3: A TButton cannot be held by a TPlainComponent"},
      {"object TestForm: TTestForm\n  object G: TGroupBox\n    object P: TPlainComponent\n    end\n  "
       "end\nend\n",
       "Line 3: A TPlainComponent cannot be held by a TGroupBox"},
  };
  for (const auto& c : cases) {
    try {
      TTestForm form(nullptr, c.text);
      ADD_FAILURE() << c.text;
    } catch (const rtl::EReadError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // A non-visual component at the top level and a control in a panel come back where they were.
  constexpr std::string_view kKept =
      "object TestForm: TTestForm\n  object P: TPlainComponent\n  end\n  object Bar: TPanel\n"
      "    TabOrder = 0\n    object B: TButton\n      TabOrder = 0\n    end\n  end\nend\n";
  const TTestForm form(nullptr, kKept);
  const std::string written = rtl::WriteComponentText(form);
  EXPECT_NE(written.find("    object B: TButton\n"), std::string::npos) << written;
  // The closing line pins the depth: an end after exactly two spaces belongs to an object directly
  // in the form. Searching for the object line alone would also match one nested deeper.
  EXPECT_NE(written.find("  object P: TPlainComponent\n  end\n"), std::string::npos) << written;
}

TEST(Forms, BadStoredFormsFailCleanly) {
  struct Case {
    const char* text;
    const char* message_part;
  };
  // One mistake for each text. Only part of the message is compared, so the rest of its wording,
  // such as a line number, may differ.
  const std::vector<Case> cases = {
      {"object TestForm: TTestForm\n  Nonsense = 1\nend\n", "Property Nonsense does not exist"},
      {"object TestForm: TTestForm\n  object X: TButton\n    Anchors = [akNowhere]\n  end\nend\n",
       "Invalid value for property Anchors"},
      {"object TestForm: TTestForm\n  object X: TButton\n    OnClick = NoSuchHandler\n  end\nend\n",
       "Method NoSuchHandler not found"},
      {"object TestForm: TTestForm\n  object X: TNoSuchControl\n  end\nend\n",
       "Class TNoSuchControl not found"},
      {"object TestForm: TTestForm\n  object X: TButton\n    Cursor = crNoSuchCursor\n  end\nend\n",
       "Invalid value for property Cursor"},
  };
  for (const auto& c : cases) {
    try {
      // The exception leaves the constructor's body, when the TForm part is already complete, so
      // the destructor of TForm runs and has to cope with a form that was only partly read.
      TTestForm form(nullptr, c.text);
      ADD_FAILURE() << "read without error: " << c.text;
    } catch (const rtl::EReadError& e) {
      EXPECT_NE(e.Message().find(c.message_part), std::string::npos) << e.Message();
    }
  }
}

TEST(Forms, FreeingAFormFreesItsControlsInAnyOrder) {
  auto* form = new TTestForm(nullptr);
  // The form owns Bar and the controls in it, so deleting Bar by hand must also strike Go, Note
  // and Box from the form's list of components, or the delete of the form below would free them a
  // second time.
  delete form->Get<TPanel>("Bar");  // takes its children along and out of the form
  EXPECT_EQ(form->FindComponent("Go"), nullptr);
  // Counts direct children: List and Bar at first, now List alone.
  EXPECT_EQ(form->ControlCount(), 1);
  delete form;  // ASan and LeakSanitizer watch the rest
}

}  // namespace
}  // namespace quillon::vcl
