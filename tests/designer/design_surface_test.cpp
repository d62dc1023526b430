// The design surface under the mouse and the keyboard, off screen.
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

const rtl::TClass& ClassNamed(const char* name) {
  testing::PackClasses();
  return *rtl::FindClass(name);
}

vcl::TControl& ControlOf(rtl::TComponent* c) {
  return *static_cast<vcl::TControl*>(c);
}

class Surface : public ::testing::Test {
 protected:
  Surface() : surface(doc) {
    surface.resize(surface.sizeHint());
    surface.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&surface));
    surface.setFocus();
  }

  // Mouse actions at points of the form's client area.
  void Click(QPoint client, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(&surface, Qt::LeftButton, mods, surface.FromClient(client));
  }
  void DragTo(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    QTest::mousePress(&surface, Qt::LeftButton, mods, surface.FromClient(from));
    QTest::mouseMove(&surface, surface.FromClient((from + to) / 2));
    QTest::mouseMove(&surface, surface.FromClient(to));
    QTest::mouseRelease(&surface, Qt::LeftButton, mods, surface.FromClient(to));
  }
  rtl::TComponent* PlaceByClick(const char* cls, QPoint at) {
    surface.SetPlacingClass(&ClassNamed(cls));
    Click(at);
    return doc.Selection().front();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(&surface, key, mods); }

  DesignDocument doc;
  DesignSurface surface;
};

TEST_F(Surface, AClickPlacesAtItsOwnSizeADragFillsTheRectangle) {
  QSignalSpy placed(&surface, &DesignSurface::Placed);
  rtl::TComponent* button = PlaceByClick("TButton", {40, 30});
  EXPECT_EQ(button->Name(), "Button1");
  EXPECT_EQ(ControlOf(button).BoundsRect(), (vcl::TBounds{40, 30, 75, 25}));
  EXPECT_EQ(placed.count(), 1);
  EXPECT_EQ(surface.PlacingClass(), nullptr);
  surface.SetPlacingClass(&ClassNamed("TPanel"));
  DragTo({200, 150}, {100, 50});
  rtl::TComponent* panel = doc.Selection().front();
  EXPECT_EQ(panel->Name(), "Panel1");
  EXPECT_EQ(ControlOf(panel).BoundsRect(), (vcl::TBounds{100, 50, 100, 100}));
  // Into the panel, in its own coordinates.
  rtl::TComponent* inner = PlaceByClick("TEdit", {110, 60});
  EXPECT_EQ(ControlOf(inner).Parent(), panel);
  EXPECT_EQ(ControlOf(inner).Top(), 10);
  // Kept inside the panel: pushed back as far as it goes, then made narrower.
  EXPECT_EQ(ControlOf(inner).Left(), 0);
  EXPECT_EQ(ControlOf(inner).Width(), 100);
  // A non-visual component: a square where it was clicked, on the form even over the panel.
  rtl::TComponent* finder = PlaceByClick("TFindFiles", {120, 70});
  EXPECT_EQ(finder->Name(), "FindFiles1");
  EXPECT_EQ(doc.DesignRect(*finder), QRect(120, 70, kNonVisualSize, kNonVisualSize));
  EXPECT_EQ(surface.ComponentAt({125, 75}), finder);
  EXPECT_EQ(placed.count(), 4);
  // Each placement is one step.
  doc.Undo();
  doc.Undo();
  EXPECT_EQ(doc.Form().ComponentCount(), 2);
}

TEST_F(Surface, SelectsByClickShiftClickAndRubberBand) {
  rtl::TComponent* a = doc.Place(ClassNamed("TButton"), nullptr, QRect(10, 10, 0, 0));
  rtl::TComponent* b = doc.Place(ClassNamed("TButton"), nullptr, QRect(10, 60, 0, 0));
  rtl::TComponent* crc = doc.Place(ClassNamed("TCRC"), nullptr, QRect(200, 10, 0, 0));
  rtl::TComponent* panel = doc.Place(ClassNamed("TPanel"), nullptr, QRect(200, 100, 150, 100));
  rtl::TComponent* inner = doc.Place(ClassNamed("TLabel"), panel, QRect(10, 10, 0, 0));
  Click({20, 20});
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{a});
  Click({20, 70}, Qt::ShiftModifier);
  EXPECT_EQ(doc.Selection(), (std::vector<rtl::TComponent*>{a, b}));
  Click({20, 20}, Qt::ShiftModifier);
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{b});
  Click({215, 20});
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{crc});
  ControlOf(b).SetVisible(false);  // still shown and picked while designed
  Click({20, 70});
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{b});
  Click({205, 195});  // the panel's empty area
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{panel});
  Click({212, 112});
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{inner});
  Click({400, 300});  // the form's empty area
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{&doc.Form()});
  // A band from the empty form touches the two buttons and the square, not the label in the panel.
  DragTo({5, 5}, {210, 65});
  EXPECT_EQ(doc.Selection(), (std::vector<rtl::TComponent*>{a, b, crc}));
  // Ctrl+drag inside the panel draws a band there.
  DragTo({205, 105}, {240, 140}, Qt::ControlModifier);
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{inner});
}

TEST_F(Surface, MovesAndSizesWithTheMouseInOneStepEach) {
  rtl::TComponent* a = doc.Place(ClassNamed("TButton"), nullptr, QRect(10, 10, 0, 0));
  rtl::TComponent* crc = doc.Place(ClassNamed("TCRC"), nullptr, QRect(200, 10, 0, 0));
  doc.SetSelection({a, crc});
  const std::string before = doc.SaveToText();
  DragTo({20, 20}, {50, 45});
  EXPECT_EQ(ControlOf(a).BoundsRect(), (vcl::TBounds{40, 35, 75, 25}));
  EXPECT_EQ(doc.DesignRect(*crc).topLeft(), QPoint(230, 35));
  doc.Undo();
  EXPECT_EQ(doc.SaveToText(), before);
  a = doc.Form().FindComponent("Button1");
  // The bottom-right handle, just outside the control.
  doc.SetSelection({a});
  const QRect handle = DesignSurface::HandlesOf(doc.DesignRect(*a))[4];
  EXPECT_FALSE(doc.DesignRect(*a).intersects(handle));
  DragTo(handle.center(), handle.center() + QPoint(25, 15));
  EXPECT_EQ(ControlOf(a).BoundsRect(), (vcl::TBounds{10, 10, 100, 40}));
  // The top-left handle dragged past the other corner leaves a size of 0, never less.
  const QRect top_left = DesignSurface::HandlesOf(doc.DesignRect(*a))[0];
  DragTo(top_left.center(), top_left.center() + QPoint(300, 300));
  EXPECT_EQ(ControlOf(a).Width(), 0);
  EXPECT_EQ(ControlOf(a).Height(), 0);
  doc.Undo();
  doc.Undo();
  EXPECT_EQ(doc.SaveToText(), before);
}

TEST_F(Surface, ArrowKeysMoveAndSizeDelDeletes) {
  rtl::TComponent* a = doc.Place(ClassNamed("TButton"), nullptr, QRect(10, 10, 0, 0));
  Key(Qt::Key_Right, Qt::ControlModifier);
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(ControlOf(a).BoundsRect(), (vcl::TBounds{11, 11, 75, 25}));
  Key(Qt::Key_Left, Qt::ShiftModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(ControlOf(a).BoundsRect(), (vcl::TBounds{11, 11, 74, 26}));
  Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  Key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ControlOf(a).BoundsRect(), (vcl::TBounds{11, 11, 82, 18}));
  for (int i = 0; i < 20; ++i) Key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(ControlOf(a).Left(), 0);  // never out of the form
  for (int i = 0; i < 4; ++i) Key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ControlOf(a).Height(), 0);
  Key(Qt::Key_Delete);
  EXPECT_EQ(doc.Form().ComponentCount(), 0);
  doc.Undo();
  EXPECT_EQ(doc.Form().ComponentCount(), 1);
  EXPECT_EQ(doc.Selection().front()->Name(), "Button1");
}

TEST_F(Surface, TheFormIsSizedByItsFrameAndEscapeStepsOut) {
  const int width = doc.Form().ClientWidth();
  const int height = doc.Form().ClientHeight();
  const QPoint corner = surface.FromClient({width, height}) + QPoint(1, 1);  // on the frame
  QTest::mousePress(&surface, Qt::LeftButton, {}, corner);
  QTest::mouseMove(&surface, corner + QPoint(10, 5));
  QTest::mouseMove(&surface, corner + QPoint(20, 10));
  QTest::mouseRelease(&surface, Qt::LeftButton, {}, corner + QPoint(20, 10));
  EXPECT_EQ(doc.Form().ClientWidth(), width + 20);
  EXPECT_EQ(doc.Form().ClientHeight(), height + 10);
  EXPECT_EQ(surface.minimumSize(), surface.sizeHint());
  doc.Undo();
  EXPECT_EQ(doc.Form().ClientWidth(), width);

  rtl::TComponent* panel = doc.Place(ClassNamed("TPanel"), nullptr, QRect(10, 10, 200, 100));
  rtl::TComponent* button = doc.Place(ClassNamed("TButton"), panel, QRect(10, 10, 0, 0));
  Key(Qt::Key_Escape);
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{panel});
  Key(Qt::Key_Escape);
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{&doc.Form()});
  QSignalSpy placed(&surface, &DesignSurface::Placed);
  surface.SetPlacingClass(&ClassNamed("TLabel"));
  Key(Qt::Key_Escape);
  EXPECT_EQ(surface.PlacingClass(), nullptr);
  EXPECT_EQ(placed.count(), 1);
  Click({300, 300});
  EXPECT_EQ(doc.Form().ComponentCount(), 2);
  EXPECT_EQ(ControlOf(button).Parent(), panel);
}

TEST_F(Surface, TheFormsControlsTakeNoInputWhileDesigned) {
  testing::PackClasses();
  doc.LoadFromFile(DEMO_FORM);
  surface.resize(surface.sizeHint());
  auto* button = doc.Form().FindComponent<vcl::TButton>("Button1");
  auto* edit = doc.Form().FindComponent<vcl::TEdit>("Edit1");
  QSignalSpy pressed(button->ButtonWidget(), &QPushButton::pressed);
  const QPoint on_button = doc.DesignRect(*button).center();
  EXPECT_EQ(surface.ComponentAt(on_button), button);
  Click(on_button);
  Click(doc.DesignRect(*edit).center());
  QTest::keyClicks(&surface, "typed");
  EXPECT_EQ(pressed.count(), 0);
  EXPECT_FALSE(edit->EditWidget()->hasFocus());
  EXPECT_EQ(edit->Text(), "*.*");
  EXPECT_EQ(doc.Selection(), std::vector<rtl::TComponent*>{edit});
  EXPECT_TRUE(surface.hasFocus());
  // The surface shows the form at its true size.
  EXPECT_GE(surface.sizeHint().width(), doc.Form().Width());
  EXPECT_GE(surface.sizeHint().height(), doc.Form().Height());
  const QImage picture = surface.grab().toImage();
  const QPoint in_list = surface.FromClient(doc.DesignRect(*doc.Form().FindComponent("ListView1")).center());
  EXPECT_NE(picture.pixelColor(in_list), picture.pixelColor(surface.FromClient({4, 400})));
}

}  // namespace
}  // namespace quillon::designer
