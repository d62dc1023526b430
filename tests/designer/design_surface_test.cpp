// The design surface_ under the mouse and the keyboard, off screen.
#include "design_surface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "design_document.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/vcl/controls.h"
#include "quillon/vcl/stdctrls.h"
#include "support/pack_classes.h"

namespace quillon::designer {
namespace {

// The result of FindClass is used unchecked, so the name must be that of a registered class.
const rtl::TClass& ClassNamed(const char* name) {
  testing::PackClasses();
  return *rtl::FindClass(name);
}

// The component must be a control, as the cast does not check it.
vcl::TControl& ControlOf(rtl::TComponent* c) {
  return *static_cast<vcl::TControl*>(c);
}

// Each test gets its own document and surface, with the window already shown and holding the
// focus.
class Surface : public ::testing::Test {
 protected:
  Surface() : surface_(doc_) {
    surface_.resize(surface_.sizeHint());
    surface_.show();
    // An EXPECT records a failure but does not leave the constructor, so the test body still runs
    // if the window never shows.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&surface_));
    surface_.setFocus();
  }

  // Mouse actions at points of the form's client area.
  void Click(QPoint client, Qt::KeyboardModifiers mods = {}) {
    // The tests think in the form's client coordinates. FromClient turns them into the surface's
    // own, which also include the frame around the form.
    QTest::mouseClick(&surface_, Qt::LeftButton, mods, surface_.FromClient(client));
  }
  // Two moves, to the middle and then to the end, so that a drag adding up its distances wrongly
  // or recording a step for each move would show. The modifiers go with the press and the release;
  // the moves carry none.
  void DragTo(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    QTest::mousePress(&surface_, Qt::LeftButton, mods, surface_.FromClient(from));
    QTest::mouseMove(&surface_, surface_.FromClient((from + to) / 2));
    QTest::mouseMove(&surface_, surface_.FromClient(to));
    QTest::mouseRelease(&surface_, Qt::LeftButton, mods, surface_.FromClient(to));
  }
  // Relies on the document selecting what was just placed, which is how the new component is
  // found.
  rtl::TComponent* PlaceByClick(const char* cls, QPoint at) {
    surface_.SetPlacingClass(&ClassNamed(cls));
    Click(at);
    return doc_.Selection().front();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(&surface_, key, mods); }

  // Declared before the surface, which is built on it and holds on to it: members are built in
  // this order and destroyed in the reverse one.
  DesignDocument doc_;
  DesignSurface surface_;
};

TEST_F(Surface, AClickPlacesAtItsOwnSizeADragFillsTheRectangle) {
  QSignalSpy placed(&surface_, &DesignSurface::Placed);
  rtl::TComponent* button = PlaceByClick("TButton", {40, 30});
  EXPECT_EQ(button->Name(), "Button1");
  EXPECT_EQ(ControlOf(button).BoundsRect(), (vcl::TBounds{40, 30, 75, 25}));
  EXPECT_EQ(placed.count(), 1);
  // A class is good for one placement. The next click selects again unless a class is set anew.
  EXPECT_EQ(surface_.PlacingClass(), nullptr);
  surface_.SetPlacingClass(&ClassNamed("TPanel"));
  // Dragged from the bottom right to the top left, so the rectangle has to be turned round: left
  // 100, top 50, and 100 each way.
  DragTo({200, 150}, {100, 50});
  rtl::TComponent* panel = doc_.Selection().front();
  EXPECT_EQ(panel->Name(), "Panel1");
  EXPECT_EQ(ControlOf(panel).BoundsRect(), (vcl::TBounds{100, 50, 100, 100}));
  // Into the panel, in its own coordinates.
  rtl::TComponent* inner = PlaceByClick("TEdit", {110, 60});
  EXPECT_EQ(ControlOf(inner).Parent(), panel);
  // The click at 60 on the form is 60 - 50 = 10 inside the panel.
  EXPECT_EQ(ControlOf(inner).Top(), 10);
  // Kept inside the panel: pushed back as far as it goes, then made narrower.
  EXPECT_EQ(ControlOf(inner).Left(), 0);
  EXPECT_EQ(ControlOf(inner).Width(), 100);
  // A non-visual component: a square where it was clicked, on the form even over the panel.
  rtl::TComponent* finder = PlaceByClick("TFindFiles", {120, 70});
  EXPECT_EQ(finder->Name(), "FindFiles1");
  EXPECT_EQ(doc_.DesignRect(*finder), QRect(120, 70, kNonVisualSize, kNonVisualSize));
  // The point lies over the panel as well, and the non-visual square is picked before it.
  EXPECT_EQ(surface_.ComponentAt({125, 75}), finder);
  EXPECT_EQ(placed.count(), 4);
  // Each placement is one step.
  doc_.Undo();
  doc_.Undo();
  // The two undos take back the square and the edit, leaving the button and the panel.
  EXPECT_EQ(doc_.Form().ComponentCount(), 2);
}

TEST_F(Surface, SelectsByClickShiftClickAndRubberBand) {
  rtl::TComponent* a = doc_.Place(ClassNamed("TButton"), nullptr, QRect(10, 10, 0, 0));
  rtl::TComponent* b = doc_.Place(ClassNamed("TButton"), nullptr, QRect(10, 60, 0, 0));
  rtl::TComponent* crc = doc_.Place(ClassNamed("TCRC"), nullptr, QRect(200, 10, 0, 0));
  rtl::TComponent* panel = doc_.Place(ClassNamed("TPanel"), nullptr, QRect(200, 100, 150, 100));
  rtl::TComponent* inner = doc_.Place(ClassNamed("TLabel"), panel, QRect(10, 10, 0, 0));
  Click({20, 20});
  EXPECT_EQ(doc_.Selection(), std::vector<rtl::TComponent*>{a});
  // Shift adds a component that is not selected and, in the next click, takes out one that is.
  Click({20, 70}, Qt::ShiftModifier);
  EXPECT_EQ(doc_.Selection(), (std::vector<rtl::TComponent*>{a, b}));
  Click({20, 20}, Qt::ShiftModifier);
  EXPECT_EQ(doc_.Selection(), std::vector<rtl::TComponent*>{b});
  Click({215, 20});
  EXPECT_EQ(doc_.Selection(), std::vector<rtl::TComponent*>{crc});
  ControlOf(b).SetVisible(false);  // still shown and picked while designed
  Click({20, 70});
  EXPECT_EQ(doc_.Selection(), std::vector<rtl::TComponent*>{b});
  Click({205, 195});  // the panel's empty area
  EXPECT_EQ(doc_.Selection(), std::vector<rtl::TComponent*>{panel});
  Click({212, 112});
  EXPECT_EQ(doc_.Selection(), std::vector<rtl::TComponent*>{inner});
  Click({400, 300});  // the form's empty area
  EXPECT_EQ(doc_.Selection(), std::vector<rtl::TComponent*>{&doc_.Form()});
  // A band from the empty form touches the two buttons and the square, not the label in the panel.
  DragTo({5, 5}, {210, 65});
  EXPECT_EQ(doc_.Selection(), (std::vector<rtl::TComponent*>{a, b, crc}));
  // Ctrl+drag inside the panel draws a band there.
  DragTo({205, 105}, {240, 140}, Qt::ControlModifier);
  EXPECT_EQ(doc_.Selection(), std::vector<rtl::TComponent*>{inner});
}

TEST_F(Surface, MovesAndSizesWithTheMouseInOneStepEach) {
  rtl::TComponent* a = doc_.Place(ClassNamed("TButton"), nullptr, QRect(10, 10, 0, 0));
  rtl::TComponent* crc = doc_.Place(ClassNamed("TCRC"), nullptr, QRect(200, 10, 0, 0));
  doc_.SetSelection({a, crc});
  const std::string before = doc_.SaveToText();
  // The pointer goes 30 right and 25 down, and both selected components follow by the same
  // distance. One undo must take all of it back, however many mouse moves there were.
  DragTo({20, 20}, {50, 45});
  EXPECT_EQ(ControlOf(a).BoundsRect(), (vcl::TBounds{40, 35, 75, 25}));
  EXPECT_EQ(doc_.DesignRect(*crc).topLeft(), QPoint(230, 35));
  doc_.Undo();
  EXPECT_EQ(doc_.SaveToText(), before);
  // Looked up again after the undo, so as not to count on the old pointer still being a component
  // of the form.
  a = doc_.Form().FindComponent("Button1");
  // The bottom-right handle, just outside the control.
  doc_.SetSelection({a});
  // Index 4 is the bottom-right handle and 0, used below, the top-left one. The tests depend on
  // this order.
  const QRect handle = DesignSurface::HandlesOf(doc_.DesignRect(*a))[4];
  EXPECT_FALSE(doc_.DesignRect(*a).intersects(handle));
  DragTo(handle.center(), handle.center() + QPoint(25, 15));
  EXPECT_EQ(ControlOf(a).BoundsRect(), (vcl::TBounds{10, 10, 100, 40}));
  // The top-left handle dragged past the other corner leaves a size of 0, never less.
  const QRect top_left = DesignSurface::HandlesOf(doc_.DesignRect(*a))[0];
  // 300 is more than the 100 by 40 the button has by now, so both sizes would go below zero and
  // are held at 0.
  DragTo(top_left.center(), top_left.center() + QPoint(300, 300));
  EXPECT_EQ(ControlOf(a).Width(), 0);
  EXPECT_EQ(ControlOf(a).Height(), 0);
  doc_.Undo();
  doc_.Undo();
  EXPECT_EQ(doc_.SaveToText(), before);
}

TEST_F(Surface, ArrowKeysMoveAndSizeDelDeletes) {
  rtl::TComponent* a = doc_.Place(ClassNamed("TButton"), nullptr, QRect(10, 10, 0, 0));
  // Ctrl with an arrow moves by 1, Shift with an arrow sizes by 1, and both together size by 8: 74
  // + 8 = 82 wide and 26 - 8 = 18 high.
  Key(Qt::Key_Right, Qt::ControlModifier);
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(ControlOf(a).BoundsRect(), (vcl::TBounds{11, 11, 75, 25}));
  Key(Qt::Key_Left, Qt::ShiftModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(ControlOf(a).BoundsRect(), (vcl::TBounds{11, 11, 74, 26}));
  Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  Key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ControlOf(a).BoundsRect(), (vcl::TBounds{11, 11, 82, 18}));
  // Twenty steps from 11 would end at -9, so the last nine must do nothing.
  for (int i = 0; i < 20; ++i) Key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(ControlOf(a).Left(), 0);  // never out of the form
  // The height goes 18, 10, 2 and then 0, where the last press leaves it.
  for (int i = 0; i < 4; ++i) Key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ControlOf(a).Height(), 0);
  Key(Qt::Key_Delete);
  EXPECT_EQ(doc_.Form().ComponentCount(), 0);
  doc_.Undo();
  EXPECT_EQ(doc_.Form().ComponentCount(), 1);
  EXPECT_EQ(doc_.Selection().front()->Name(), "Button1");
}

TEST_F(Surface, TheFormIsSizedByItsFrameAndEscapeStepsOut) {
  const int width = doc_.Form().ClientWidth();
  const int height = doc_.Form().ClientHeight();
  // The point at width, height is the first one past the client area, and one more each way lands
  // on the frame. The raw mouse calls are used because these points are in the surface's
  // coordinates, not the client's.
  const QPoint corner = surface_.FromClient({width, height}) + QPoint(1, 1);  // on the frame
  QTest::mousePress(&surface_, Qt::LeftButton, {}, corner);
  QTest::mouseMove(&surface_, corner + QPoint(10, 5));
  QTest::mouseMove(&surface_, corner + QPoint(20, 10));
  QTest::mouseRelease(&surface_, Qt::LeftButton, {}, corner + QPoint(20, 10));
  // The change is counted from the press, 20 and 10, not added up from the single moves, which
  // would give 30 and 15.
  EXPECT_EQ(doc_.Form().ClientWidth(), width + 20);
  EXPECT_EQ(doc_.Form().ClientHeight(), height + 10);
  // The surface's minimum size follows the form, so it must already have been updated by the drag.
  EXPECT_EQ(surface_.minimumSize(), surface_.sizeHint());
  doc_.Undo();
  EXPECT_EQ(doc_.Form().ClientWidth(), width);

  rtl::TComponent* panel = doc_.Place(ClassNamed("TPanel"), nullptr, QRect(10, 10, 200, 100));
  rtl::TComponent* button = doc_.Place(ClassNamed("TButton"), panel, QRect(10, 10, 0, 0));
  // Escape goes from the selected button to its parent, and from the panel to the form.
  Key(Qt::Key_Escape);
  EXPECT_EQ(doc_.Selection(), std::vector<rtl::TComponent*>{panel});
  Key(Qt::Key_Escape);
  EXPECT_EQ(doc_.Selection(), std::vector<rtl::TComponent*>{&doc_.Form()});
  QSignalSpy placed(&surface_, &DesignSurface::Placed);
  surface_.SetPlacingClass(&ClassNamed("TLabel"));
  Key(Qt::Key_Escape);
  EXPECT_EQ(surface_.PlacingClass(), nullptr);
  // Giving up the class also signals Placed, although nothing was placed, and the click after it
  // adds no component.
  EXPECT_EQ(placed.count(), 1);
  Click({300, 300});
  EXPECT_EQ(doc_.Form().ComponentCount(), 2);
  EXPECT_EQ(ControlOf(button).Parent(), panel);
}

TEST_F(Surface, TheFormsControlsTakeNoInputWhileDesigned) {
  testing::PackClasses();
  doc_.LoadFromFile(DEMO_FORM);
  // The loaded form has a size of its own, so the surface is resized to it before points on the
  // form are used.
  surface_.resize(surface_.sizeHint());
  auto* button = doc_.Form().FindComponent<vcl::TButton>("Button1");
  auto* edit = doc_.Form().FindComponent<vcl::TEdit>("Edit1");
  // Listens to the real button inside the control, which would signal if the click got through to
  // it.
  QSignalSpy pressed(button->ButtonWidget(), &QPushButton::pressed);
  const QPoint on_button = doc_.DesignRect(*button).center();
  EXPECT_EQ(surface_.ComponentAt(on_button), button);
  Click(on_button);
  Click(doc_.DesignRect(*edit).center());
  QTest::keyClicks(&surface_, "typed");
  EXPECT_EQ(pressed.count(), 0);
  EXPECT_FALSE(edit->EditWidget()->hasFocus());
  EXPECT_EQ(edit->Text(), "*.*");
  EXPECT_EQ(doc_.Selection(), std::vector<rtl::TComponent*>{edit});
  EXPECT_TRUE(surface_.hasFocus());
  // The surface_ shows the form at its true size.
  EXPECT_GE(surface_.sizeHint().width(), doc_.Form().Width());
  EXPECT_GE(surface_.sizeHint().height(), doc_.Form().Height());
  const QImage picture = surface_.grab().toImage();
  const QPoint in_list =
      surface_.FromClient(doc_.DesignRect(*doc_.Form().FindComponent("ListView1")).center());
  // Compares the middle of the list with a point near the form's left edge. A surface that drew
  // nothing but one colour would fail here.
  EXPECT_NE(picture.pixelColor(in_list), picture.pixelColor(surface_.FromClient({4, 400})));
}

// A label has no widget of its own: the form's widget draws it into the surface's picture (a hidden one
// too, while designed), and the surface picks, moves and sizes it by its bounds as any control.
TEST_F(Surface, ALabelIsDrawnPickedMovedAndSized) {
  // AutoSize is off so that the label keeps the 60 by 20 given here, on which the points below
  // depend.
  doc_.LoadFromText(R"(object Form1: TForm1
  Width = 328
  Height = 267
  object Note: TLabel
    Left = 40
    Top = 30
    Width = 60
    Height = 20
    AutoSize = False
    Color = clRed
    Visible = False
  end
end
)");
  rtl::TComponent* note = doc_.Form().FindComponent("Note");
  // Takes a new picture on each call, so it sees the label where it is at that moment.
  auto red_at = [this](QPoint client) {
    return surface_.grab().toImage().pixelColor(surface_.FromClient(client)) == QColor(Qt::red);
  };
  EXPECT_TRUE(red_at({45, 35}));
  Click({50, 40});
  EXPECT_EQ(doc_.Selection(), std::vector<rtl::TComponent*>{note});
  DragTo({50, 40}, {70, 50});
  EXPECT_EQ(ControlOf(note).BoundsRect(), (vcl::TBounds{60, 40, 60, 20}));
  const QRect handle = DesignSurface::HandlesOf(doc_.DesignRect(*note))[4];
  DragTo(handle.center(), handle.center() + QPoint(20, 10));
  EXPECT_EQ(ControlOf(note).BoundsRect(), (vcl::TBounds{60, 40, 80, 30}));
  // The label now covers 60 to 140 across and 40 to 70 down, so this point is red only after both
  // the move and the sizing. The old place must have been painted over.
  EXPECT_TRUE(red_at({135, 65}));
  EXPECT_FALSE(red_at({45, 35}));
}

}  // namespace
}  // namespace quillon::designer
