// Controls make their widgets when the widgets are first needed: what a control holds reaches its widget
// then, and what a form shows, draws, clicks and focuses is what it was with widgets made at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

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
  void EditChange(rtl::TObject*) { ++changes; }
  int clicks = 0;
  int changes = 0;
};

const rtl::TClass& TWidgetForm::StaticClass() {
  static const rtl::TClass cls = rtl::ClassBuilder<TWidgetForm>("TWidgetForm", &TForm::StaticClass())
                                     .Method("LabelClick", &TWidgetForm::LabelClick)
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
  EXPECT_GT(WidgetCount(), before + 6);
}

size_t LabelCount() {
  size_t n = 0;
  for (QWidget* w : QApplication::allWidgets()) n += qobject_cast<QLabel*>(w) != nullptr;
  return n;
}

TEST(ControlWidgets, AListThatHasItsWidgetWaitsForTheWindowsAndStacksInOrder) {
  const size_t labels = LabelCount();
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
  // A list makes its widget at once; placed between two labels, it waits for the form's widgets.
  auto* list = new TCustomListBox(&form);
  list->SetBounds(20, 20, 100, 100);
  list->SetParent(&form);
  auto* over = new TLabel(&form);
  over->SetAutoSize(false);
  over->SetBounds(60, 60, 20, 20);
  over->SetColor(clLime);
  over->SetParent(&form);
  QApplication::processEvents();
  EXPECT_EQ(LabelCount(), labels) << "the list's widget made none of the labels'";
  const QImage picture = form.Widget()->grab().toImage();
  EXPECT_EQ(picture.pixelColor(12, 12), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(30, 45), picture.pixelColor(100, 100));  // the list covers the label before it
  EXPECT_NE(picture.pixelColor(30, 45), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(70, 70), QColor(Qt::green));  // and lies under the one after it
  EXPECT_EQ(list->ListWidget()->parentWidget(), form.Widget());
}

TEST(ControlWidgets, AShownFormDrawsItsLabels) {
  TWidgetForm form(kColouredLabels);
  form.Show();
  EXPECT_TRUE(form.Get<TLabel>("Inner")->LabelWidget()->isVisible());
  EXPECT_FALSE(form.Get<TLabel>("Gone")->LabelWidget()->isVisible());
  ExpectLabelsDrawn(form.Widget()->grab().toImage());
  // One placed now, in a window on screen, shows at once.
  auto* late = new TLabel(&form);
  late->SetColor(clYellow);
  late->SetBounds(200, 10, 20, 20);
  late->SetParent(&form);
  EXPECT_TRUE(late->LabelWidget()->isVisible());
  EXPECT_EQ(form.Widget()->grab().toImage().pixelColor(210, 20), QColor(Qt::yellow));
}

TEST(ControlWidgets, WidgetsStackInTheControlsOrderWhicheverIsAskedForFirst) {
  TWidgetForm form(kColouredLabels);
  ASSERT_NE(form.Get<TLabel>("Red")->Widget(), nullptr);  // made with Blue's, which stays above it
  ExpectLabelsDrawn(form.Widget()->grab().toImage());
  // A control that has its widget already joins a form that has none in the same order.
  TWidgetForm other(kColouredLabels);
  auto* cover = new TLabel(&other);
  cover->SetColor(clYellow);
  cover->SetBounds(0, 0, 60, 60);
  ASSERT_NE(cover->Widget(), nullptr);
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
  QLabel* label = note->LabelWidget();
  EXPECT_EQ(label->text(), "Some words");
  EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(label->isEnabled());
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(label->font().pixelSize(), 15);
  EXPECT_EQ(label->toolTip(), "a tip");
  EXPECT_EQ(label->maximumWidth(), 50);
  EXPECT_EQ(label->layoutDirection(), Qt::RightToLeft);
  // The size it took from its text before the widget was made is the size of the text in the widget.
  EXPECT_EQ(note->BoundsRect(), note_bounds);
  EXPECT_EQ(note_bounds.Width, std::min(50, QFontMetrics(label->font()).horizontalAdvance("Some words")));
  EXPECT_EQ(note_bounds.Height, QFontMetrics(label->font()).height());
  EXPECT_EQ(label->geometry(),
            QRect(note_bounds.Left, note_bounds.Top, note_bounds.Width, note_bounds.Height));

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
  EXPECT_EQ(frame->findChild<QLabel*>()->text(), "bar");
  EXPECT_EQ(form.Get<TGroupBox>("Box")->GroupBoxWidget()->title(), "box");
  // And what changes once the widgets are made reaches them as before.
  note->SetCaption("Other");
  form.Get<TPanel>("Bar")->SetBevelOuter(TBevelCut::bvNone);
  EXPECT_EQ(label->text(), "Other");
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

TEST(ControlWidgets, ALabelsClickRunsItsHandler) {
  TWidgetForm form(kColouredLabels);
  form.Show();
  QTest::mouseClick(form.Get<TLabel>("Red")->LabelWidget(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(form.clicks, 1);
}

TEST(ControlWidgets, TheFocusChainFollowsTheStoredTabOrderInsideEachContainer) {
  TWidgetForm form(kNestedForm);
  EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"B0", "B1", "E1", "E0", "E2", "B2"}));
  form.Get<TButton>("B0")->SetTabOrder(3);  // last of the form's own: after the group box's
  EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"B1", "E1", "E0", "E2", "B2", "B0"}));
}

}  // namespace
}  // namespace quillon::vcl
