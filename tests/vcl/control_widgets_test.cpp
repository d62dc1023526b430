// Controls make their widgets when the widgets are first needed: what a control holds reaches its widget
// then, and what a form shows, draws, clicks and focuses is what it was with widgets made at once.
// Labels have none: their parents' widgets draw them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>
#include <QToolTip>

#include "quillon/rtl/form_stream.h"
#include "quillon/vcl/extctrls.h"
#include "quillon/vcl/forms.h"
#include "quillon/vcl/list_box.h"
#include "quillon/vcl/stdctrls.h"

namespace quillon::vcl {
namespace {

class TWidgetForm : public TForm {
  QUILLON_CLASS(TWidgetForm)

 public:
  explicit TWidgetForm(std::string_view text) : TForm(nullptr) { ReadForm(text); }
  template <class T>
  T* Get(std::string_view name) const {
    return FindComponent<T>(name);
  }
  void LabelClick(rtl::TObject*) { ++clicks; }
  void PanelClick(rtl::TObject*) { ++panel_clicks; }
  void EditChange(rtl::TObject*) { ++changes; }
  int clicks = 0;
  int double_clicks = 0;
  int panel_clicks = 0;
  int changes = 0;
};

const rtl::TClass& TWidgetForm::StaticClass() {
  static const rtl::TClass cls = rtl::ClassBuilder<TWidgetForm>("TWidgetForm", &TForm::StaticClass())
                                     .Method("LabelClick", &TWidgetForm::LabelClick)
                                     .Method("PanelClick", &TWidgetForm::PanelClick)
                                     .Method("EditChange", &TWidgetForm::EditChange)
                                     .Build();
  return cls;
}

// Labels of one colour each, the second over the first and a third inside a group box inside a panel;
// a fourth is hidden.
constexpr std::string_view kColouredLabels = R"(object Coloured: TWidgetForm
  Width = 308
  Height = 227
  object Red: TLabel
    Left = 10
    Top = 10
    Width = 40
    Height = 20
    AutoSize = False
    Caption = 'red'
    Color = clRed
    OnClick = LabelClick
  end
  object Blue: TLabel
    Left = 30
    Top = 10
    Width = 40
    Height = 20
    AutoSize = False
    Color = clBlue
  end
  object Holder: TPanel
    Left = 100
    Top = 50
    Width = 150
    Height = 100
    BevelOuter = bvNone
    object Box: TGroupBox
      Left = 10
      Top = 10
      Width = 120
      Height = 80
      object Inner: TLabel
        Left = 10
        Top = 30
        Width = 30
        Height = 20
        AutoSize = False
        Color = clLime
      end
    end
  end
  object Gone: TLabel
    Left = 10
    Top = 100
    Width = 40
    Height = 20
    AutoSize = False
    Color = clYellow
    Visible = False
  end
end
)";

// The colours at the middle of each label's place: red where only Red is, blue where Blue covers it,
// green inside the group box, and the form's own where the hidden label is.
void ExpectLabelsDrawn(const QImage& picture) {
  EXPECT_EQ(picture.pixelColor(15, 20), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(40, 20), QColor(Qt::blue));
  EXPECT_EQ(picture.pixelColor(100 + 10 + 10 + 15, 50 + 10 + 30 + 10), QColor(Qt::green));
  EXPECT_NE(picture.pixelColor(30, 110), QColor(Qt::yellow));
}

size_t WidgetCount() {
  return static_cast<size_t>(QApplication::allWidgets().size());
}

// Panels and a group box holding edit boxes and buttons, each list of siblings stored out of order.
constexpr std::string_view kNestedForm = R"(object Nested: TWidgetForm
  object P1: TPanel
    TabOrder = 1
    object E1: TEdit
      TabOrder = 1
    end
    object B1: TButton
      TabOrder = 0
    end
  end
  object E0: TEdit
    TabOrder = 2
  end
  object B0: TButton
    TabOrder = 0
  end
  object G: TGroupBox
    TabOrder = 3
    object E2: TEdit
    end
    object P2: TPanel
      object B2: TButton
      end
    end
  end
end
)";

// The names of the controls that Tab reaches, in Qt's focus chain from the form round to it again.
std::vector<std::string> FocusChain(const TWidgetForm& form) {
  std::vector<std::string> names;
  QWidget* start = form.Widget();
  for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain())
    for (int i = 0; i < form.ComponentCount(); ++i)
      if (auto* c = dynamic_cast<TControl*>(form.Components(i));
          c && c->Widget() == w && (w->focusPolicy() & Qt::TabFocus))
        names.push_back(c->Name());
  return names;
}

TEST(ControlWidgets, ReadingAFormMakesNoWidgetsUntilItIsDrawn) {
  const size_t before = WidgetCount();
  TWidgetForm form(kColouredLabels);
  QApplication::processEvents();         // the event loop polishes new widgets: this window is not shown
  EXPECT_EQ(WidgetCount(), before + 1);  // the form's window alone
  ExpectLabelsDrawn(form.Widget()->grab().toImage());
  EXPECT_EQ(WidgetCount(), before + 3);  // and the panel's and the group box's: the labels have none
}

// A list makes its widget at once and waits for its window's; the labels lie beneath it, the one placed
// after it as well, as graphic controls lie beneath the windowed ones.
TEST(ControlWidgets, AListThatHasItsWidgetWaitsForTheWindowsAndCoversTheLabels) {
  const size_t widgets = WidgetCount();
  TWidgetForm form(R"(object Lists: TWidgetForm
  Width = 308
  Height = 227
  object Under: TLabel
    Left = 10
    Top = 10
    Width = 40
    Height = 40
    AutoSize = False
    Color = clRed
  end
end
)");
  auto* list = new TCustomListBox(&form);
  list->SetBounds(20, 20, 100, 100);
  list->SetParent(&form);
  auto* over = new TLabel(&form);
  over->SetAutoSize(false);
  over->SetBounds(60, 60, 20, 20);
  over->SetColor(clLime);
  over->SetParent(&form);
  const size_t list_widgets = WidgetCount() - widgets;
  QApplication::processEvents();
  const QImage picture = form.Widget()->grab().toImage();
  EXPECT_EQ(WidgetCount() - widgets, list_widgets) << "the labels made no widgets";
  EXPECT_EQ(picture.pixelColor(12, 12), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(30, 45), picture.pixelColor(100, 100));  // the list covers the label before it
  EXPECT_NE(picture.pixelColor(30, 45), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(70, 70), picture.pixelColor(100, 100));  // and the one after it
  EXPECT_NE(picture.pixelColor(70, 70), QColor(Qt::green));
  EXPECT_EQ(list->ListWidget()->parentWidget(), form.Widget());
}

TEST(ControlWidgets, AShownFormDrawsItsLabels) {
  TWidgetForm form(kColouredLabels);
  form.Show();
  ExpectLabelsDrawn(form.Widget()->grab().toImage());
  // One placed now, in a window on screen, shows at once.
  auto* late = new TLabel(&form);
  late->SetColor(clYellow);
  late->SetBounds(200, 10, 20, 20);
  late->SetParent(&form);
  EXPECT_EQ(form.Widget()->grab().toImage().pixelColor(210, 20), QColor(Qt::yellow));
  // Moved into the panel, it is drawn there and no longer on the form.
  late->SetParent(form.Get<TPanel>("Holder"));
  late->SetBounds(130, 10, 20, 20);
  const QImage moved = form.Widget()->grab().toImage();
  EXPECT_EQ(moved.pixelColor(100 + 140, 50 + 20), QColor(Qt::yellow));
  EXPECT_NE(moved.pixelColor(210, 20), QColor(Qt::yellow));
}

TEST(ControlWidgets, LabelsStackInTheControlsOrderWhicheverIsAskedForFirst) {
  TWidgetForm form(kColouredLabels);
  EXPECT_EQ(form.Get<TLabel>("Red")->Widget(), nullptr);  // a label has no widget; Blue stays above it
  ExpectLabelsDrawn(form.Widget()->grab().toImage());
  form.Get<TLabel>("Red")->BringToFront();
  EXPECT_EQ(form.Widget()->grab().toImage().pixelColor(40, 20), QColor(Qt::red));
  // One asked for its widget before it has a parent goes on top of those there.
  TWidgetForm other(kColouredLabels);
  auto* cover = new TLabel(&other);
  cover->SetColor(clYellow);
  cover->SetBounds(0, 0, 60, 60);
  EXPECT_EQ(cover->Widget(), nullptr);
  cover->SetParent(&other);
  EXPECT_EQ(other.Widget()->grab().toImage().pixelColor(15, 20), QColor(Qt::yellow));
}

TEST(ControlWidgets, ValuesSetBeforeTheWidgetIsMadeReachIt) {
  TWidgetForm form(R"(object Values: TWidgetForm
  object Note: TLabel
    Caption = 'Some words'
    Cursor = crHandPoint
    Enabled = False
    Font.Color = clRed
    Font.Height = -15
    Hint = 'a tip'
  end
  object Field: TEdit
    Text = 'typed'
    TabStop = False
    OnChange = EditChange
  end
  object Go: TButton
    Caption = 'Go'
    Visible = False
  end
  object Bar: TPanel
    Caption = 'bar'
    BevelOuter = bvLowered
  end
  object Box: TGroupBox
    Caption = 'box'
  end
end
)");
  auto* note = form.Get<TLabel>("Note");
  note->SetBiDiMode(TBiDiMode::bdRightToLeft);
  note->SetShowHint(true);
  note->Constraints()->SetMaxWidth(50);
  const TBounds note_bounds = note->BoundsRect();
  // The size it took from its text before the form's widgets were made stays once they are.
  ASSERT_NE(form.Widget(), nullptr);
  EXPECT_EQ(note->BoundsRect(), note_bounds);
  const QFontMetrics metrics(note->Font()->ToQFont());
  EXPECT_EQ(note_bounds.Width, std::min(50, metrics.horizontalAdvance("Some words")));
  EXPECT_EQ(note_bounds.Height, metrics.height());

  QLineEdit* edit = form.Get<TEdit>("Field")->EditWidget();
  EXPECT_EQ(edit->text(), "typed");
  EXPECT_EQ(edit->cursorPosition(), 0);
  EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(form.changes, 0) << "making the widget is no change of the text";
  edit->setText("new");
  EXPECT_EQ(form.changes, 1);
  EXPECT_EQ(form.Get<TEdit>("Field")->Text(), "new");

  QPushButton* button = form.Get<TButton>("Go")->ButtonWidget();
  EXPECT_EQ(button->text(), "Go");
  EXPECT_TRUE(button->isHidden());
  QFrame* frame = form.Get<TPanel>("Bar")->FrameWidget();
  EXPECT_EQ(frame->frameStyle(), QFrame::Panel | QFrame::Sunken);
  EXPECT_EQ(form.Get<TGroupBox>("Box")->GroupBoxWidget()->title(), "box");
  // And what changes once the widgets are made reaches them as before.
  form.Get<TPanel>("Bar")->SetBevelOuter(TBevelCut::bvNone);
  EXPECT_EQ(frame->frameStyle(), QFrame::NoFrame);
}

// The program's text changes an edit box's text whether its widget is made or not.
TEST(ControlWidgets, AnEditBoxReportsATextSetBeforeItsWidgetIsMade) {
  TWidgetForm form(R"(object Values: TWidgetForm
  object Field: TEdit
    Text = 'typed'
    OnChange = EditChange
  end
end
)");
  auto* edit = form.Get<TEdit>("Field");
  edit->SetText("other");
  EXPECT_EQ(form.changes, 1);
  edit->SetText("other");  // the same text is no change
  EXPECT_EQ(form.changes, 1);
  ASSERT_EQ(edit->EditWidget()->text(), "other");
  EXPECT_EQ(form.changes, 1);
  edit->SetText("third");
  EXPECT_EQ(form.changes, 2);
}

TEST(ControlWidgets, TheFocusChainFollowsTheStoredTabOrderInsideEachContainer) {
  TWidgetForm form(kNestedForm);
  EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"B0", "B1", "E1", "E0", "E2", "B2"}));
  form.Get<TButton>("B0")->SetTabOrder(3);  // last of the form's own: after the group box's
  EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"B1", "E1", "E0", "E2", "B2", "B0"}));
}

// Labels over one another by the ten thousand: as widgets, Qt painted them recursively, a stack frame for
// each sibling that met the painted area, and overflowed the stack at about 30,000.
TEST(ControlWidgets, FortyThousandOverlappingLabelsShowAndDraw) {
  std::string text = "object Many: TWidgetForm\n  Width = 308\n  Height = 227\n";
  for (int i = 0; i < 40000; ++i)
    text += "  object L" + std::to_string(i) + ": TLabel\n    Left = " + std::to_string(i % 50) +
            "\n    Top = " + std::to_string(i % 40) + "\n    Width = 40\n    Height = 13\n" +
            "    AutoSize = False\n    Caption = 'L'\n" + (i == 39999 ? "    Color = clLime\n" : "") +
            "  end\n";
  TWidgetForm form(text + "end\n");
  form.Show();
  const QImage picture = form.Widget()->grab().toImage();
  EXPECT_EQ(picture.pixelColor(49 + 39, 39 + 12), QColor(Qt::green));  // the last, on top
}

// A click of the left button goes to the topmost enabled label under it, not to its parent; a windowed
// control over the label keeps it.
TEST(ControlWidgets, TheParentPassesALabelTheClicksOverIt) {
  TWidgetForm form(R"(object Clicks: TWidgetForm
  Width = 308
  Height = 227
  object Red: TLabel
    Left = 10
    Top = 10
    Width = 40
    Height = 20
    AutoSize = False
    OnClick = LabelClick
  end
  object Blue: TLabel
    Left = 30
    Top = 10
    Width = 40
    Height = 20
    AutoSize = False
  end
  object Off: TLabel
    Left = 15
    Top = 10
    Width = 5
    Height = 20
    AutoSize = False
    Enabled = False
  end
  object Cover: TPanel
    Left = 10
    Top = 25
    Width = 10
    Height = 10
  end
  object Holder: TPanel
    Left = 100
    Top = 50
    Width = 100
    Height = 50
    OnClick = PanelClick
    object Inner: TLabel
      Left = 10
      Top = 10
      Width = 30
      Height = 20
      AutoSize = False
      OnClick = LabelClick
    end
  end
end
)");
  form.Get<TLabel>("Red")->SetOnDblClick([&form](rtl::TObject*) { ++form.double_clicks; });
  form.Show();
  struct Case {
    QPoint at;
    int clicks;
  };
  for (const Case& c : {Case{{12, 12}, 1}, Case{{40, 12}, 0},  // Blue lies over Red there
                        Case{{17, 12}, 1},                     // the disabled one lets it through
                        Case{{12, 30}, 0}}) {                  // the panel covers it
    form.clicks = 0;
    QTest::mouseClick(form.Widget(), Qt::LeftButton, {}, c.at);
    EXPECT_EQ(form.clicks, c.clicks) << c.at.x() << "," << c.at.y();
  }
  form.clicks = 0;
  QTest::mousePress(form.Widget(), Qt::LeftButton, {}, QPoint(12, 12));
  QTest::mouseRelease(form.Widget(), Qt::LeftButton, {}, QPoint(80, 80));  // let go elsewhere
  EXPECT_EQ(form.clicks, 0);
  QTest::mouseDClick(form.Widget(), Qt::LeftButton, {}, QPoint(12, 12));
  EXPECT_EQ(form.double_clicks, 1);
  int popups = 0;
  form.Get<TLabel>("Red")->SetOnConTextPopup([&popups](rtl::TObject*) { ++popups; });
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(12, 12),
                         form.Widget()->mapToGlobal(QPoint(12, 12)));
  QApplication::sendEvent(form.Widget(), &menu);
  EXPECT_EQ(popups, 1);
  // A label in a panel is clicked, not the panel.
  form.clicks = 0;
  QTest::mouseClick(form.Get<TPanel>("Holder")->Widget(), Qt::LeftButton, {}, QPoint(15, 15));
  EXPECT_EQ(form.clicks, 1);
  EXPECT_EQ(form.panel_clicks, 0);
  QTest::mouseClick(form.Get<TPanel>("Holder")->Widget(), Qt::LeftButton, {}, QPoint(80, 40));
  EXPECT_EQ(form.panel_clicks, 1);
}

// Records the area of each paint of a widget.
class PaintRecorder final : public QObject {
 public:
  explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
  QRegion painted;
};

// A label whose value changes has its own place painted again, and no more.
TEST(ControlWidgets, ALabelThatChangesIsPaintedAgainWhereItStands) {
  TWidgetForm form(kColouredLabels);
  form.Show();
  QApplication::processEvents();
  auto* red = form.Get<TLabel>("Red");
  PaintRecorder recorder(form.Widget());
  red->SetColor(clYellow);
  QApplication::processEvents();
  EXPECT_EQ(recorder.painted, QRegion(10, 10, 40, 20));
  EXPECT_EQ(form.Widget()->grab().toImage().pixelColor(15, 20), QColor(Qt::yellow));
  recorder.painted = {};
  red->SetLeft(200);  // where it was and where it is
  QApplication::processEvents();
  EXPECT_EQ(recorder.painted, QRegion(10, 10, 40, 20) + QRegion(200, 10, 40, 20));
  recorder.painted = {};
  red->Hide();
  QApplication::processEvents();
  EXPECT_EQ(recorder.painted, QRegion(200, 10, 40, 20));
}

// What a label shows: its font's colour, drawn disabled when it is; its cursor and its hint where the
// mouse is over it.
TEST(ControlWidgets, ALabelShowsItsFontItsStateItsCursorAndItsHint) {
  TWidgetForm form(R"(object Values: TWidgetForm
  Width = 308
  Height = 227
  object Note: TLabel
    Left = 10
    Top = 10
    Caption = 'Words'
    Cursor = crHandPoint
    Font.Color = clRed
    Hint = 'a tip'
  end
  object Plain: TLabel
    Left = 10
    Top = 40
    Caption = 'Words'
  end
  object Greyed: TLabel
    Left = 10
    Top = 70
    Caption = 'Words'
    Enabled = False
  end
end
)");
  form.Get<TLabel>("Note")->SetShowHint(true);
  form.Show();
  const QImage picture = form.Widget()->grab().toImage();
  auto part = [&picture](const char* name, const TWidgetForm& f) {
    const TBounds b = f.Get<TLabel>(name)->BoundsRect();
    return picture.copy(b.Left, b.Top, b.Width, b.Height);
  };
  const QImage plain = part("Plain", form);
  bool red = false;
  const QImage note = part("Note", form);
  for (int y = 0; y < note.height(); ++y)
    for (int x = 0; x < note.width(); ++x) {
      const QColor c = note.pixelColor(x, y);
      red |= c.red() > 2 * c.green() + 64 && c.green() == c.blue();
    }
  EXPECT_TRUE(red);
  EXPECT_NE(part("Greyed", form), plain);
  EXPECT_NE(plain, picture.copy(200, 40, plain.width(), plain.height()));  // the text is drawn

  QWidget* surface = form.Widget();
  auto move_to = [surface](QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(surface, &move);
  };
  EXPECT_TRUE(surface->hasMouseTracking());
  move_to({12, 12});
  EXPECT_EQ(surface->cursor().shape(), Qt::PointingHandCursor);
  move_to({12, 42});
  EXPECT_EQ(surface->cursor().shape(), Qt::ArrowCursor);
  QHelpEvent tip(QEvent::ToolTip, QPoint(12, 12), surface->mapToGlobal(QPoint(12, 12)));
  QApplication::sendEvent(surface, &tip);
  EXPECT_EQ(QToolTip::text(), "a tip");
  QToolTip::hideText();
}

// The rectangle of what was drawn inside `area` of `picture` on the background at its bottom right corner.
QRect InkIn(const QImage& picture, const QRect& area) {
  const QColor background = picture.pixelColor(picture.width() - 1, picture.height() - 1);
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (picture.pixelColor(x, y) != background) ink |= QRect(x, y, 1, 1);
  return ink;
}

// Where a label's text stands (Alignment across, Layout down), the lines WordWrap breaks it into and
// AutoSize fits, and its accelerator: "&" marks it, and Alt with its letter focuses FocusControl.
TEST(ControlWidgets, ALabelPlacesItsTextAndItsAcceleratorFocusesItsControl) {
  TWidgetForm form(R"(object Texts: TWidgetForm
  Width = 408
  Height = 327
  object Plain: TLabel
    Width = 200
    Height = 60
    AutoSize = False
    Caption = 'Words'
  end
  object Right: TLabel
    Top = 60
    Width = 200
    Height = 60
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Words'
    Layout = tlBottom
  end
  object Middle: TLabel
    Top = 120
    Width = 200
    Height = 60
    Alignment = taCenter
    AutoSize = False
    Caption = 'Words'
    Layout = tlCenter
  end
  object Prompt: TLabel
    Top = 200
    Caption = '&Name'
    FocusControl = Field
  end
  object First: TEdit
    Left = 100
    Top = 250
    TabOrder = 0
  end
  object Field: TEdit
    Left = 100
    Top = 200
    TabOrder = 1
  end
  object Wrapped: TLabel
    Left = 250
    Width = 60
    Caption = 'one two three four'
    WordWrap = True
  end
end
)");
  form.Show();
  const QImage picture = form.Widget()->grab().toImage();
  const QRect plain = InkIn(picture, {0, 0, 200, 60});
  const QRect right = InkIn(picture, {0, 60, 200, 60});
  const QRect middle = InkIn(picture, {0, 120, 200, 60});
  EXPECT_LT(plain.left(), 3);
  EXPECT_LT(plain.top(), 5);
  EXPECT_GT(right.right(), 195);
  EXPECT_GT(right.bottom(), 60 + 55);
  EXPECT_LE(std::abs(middle.center().x() - 100), 3);
  EXPECT_LE(std::abs(middle.center().y() - 150), 3);

  auto* prompt = form.Get<TLabel>("Prompt");
  const QFontMetrics metrics(prompt->Font()->ToQFont());
  EXPECT_EQ(prompt->Width(), metrics.horizontalAdvance("Name"));  // the mark takes no room
  EXPECT_EQ(prompt->FocusControl(), form.Get<TEdit>("Field"));
  auto* wrapped = form.Get<TLabel>("Wrapped");
  EXPECT_LE(wrapped->Width(), 60);
  EXPECT_GE(wrapped->Height(), 2 * metrics.height());

  form.Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.Widget()));
  form.Get<TEdit>("First")->SetFocus();
  ASSERT_FALSE(form.Get<TEdit>("Field")->Focused());
  QTest::keyClick(form.Widget(), Qt::Key_N, Qt::AltModifier);
  EXPECT_TRUE(form.Get<TEdit>("Field")->Focused());
  form.Get<TEdit>("Field")->SetName("Renamed");  // as in the designer: still the one it names
  EXPECT_EQ(prompt->FocusControl(), form.Get<TEdit>("Renamed"));
  delete form.Get<TEdit>("Renamed");
  EXPECT_EQ(prompt->FocusControl(), nullptr);  // freed: no longer a reference to follow
  QTest::keyClick(form.Widget(), Qt::Key_N, Qt::AltModifier);
}

}  // namespace
}  // namespace quillon::vcl
