// The layer of a windowed control's widget that shows its graphic children (labels): it paints them
// after the widget's own face and so beneath the child widgets, and passes them the mouse.
#pragma once

#include <QObject>
#include <QPoint>

class QHelpEvent;
class QMouseEvent;
class QPaintEvent;
class QWidget;

namespace quillon::vcl {

class TControl;
class TWinControl;

// One for each windowed control that holds graphic controls, however many it holds: an event filter
// on the control's client widget (the surface), a child of it that goes with it.
class GraphicLayer final : public QObject {
 public:
  GraphicLayer(QWidget* surface, TWinControl* owner);

  bool eventFilter(QObject* watched, QEvent* event) override;

  // A graphic control leaves the owner: the layer keeps nothing of it.
  void Forget(const TControl* control);
  // Whether the surface reports the mouse's moves without a button down: only while a graphic control
  // has a cursor of its own to show.
  void SetTracking(bool on);

 private:
  bool Paint(QWidget* surface, QPaintEvent* event);
  bool Mouse(QWidget* surface, QMouseEvent* event);
  bool ToolTip(QWidget* surface, QHelpEvent* event);
  // The graphic control the mouse reaches at `pos` of the surface; none where a child widget covers it.
  TControl* ControlUnder(QWidget* surface, QPoint pos, bool allow_disabled = false) const;
  // Shows the cursor of the graphic control at `pos`, or the owner's own.
  void ShowCursorAt(QWidget* surface, QPoint pos);

  TWinControl* owner_;
  bool tracking_ = false;
  bool turned_tracking_on_ = false;
  bool captured_ = false;                // the left button went down over a graphic control
  TControl* pressed_ = nullptr;          // the one it went down on, to click on its release
  const TControl* cursor_of_ = nullptr;  // whose cursor the surface shows (nullptr: the owner's own)
};

}  // namespace quillon::vcl
