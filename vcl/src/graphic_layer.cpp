#include "graphic_layer.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

#include "quillon/vcl/application.h"
#include "quillon/vcl/controls.h"

namespace quillon::vcl {

GraphicLayer::GraphicLayer(QWidget* surface, TWinControl* owner) : QObject(surface), owner_(owner) {
  surface->installEventFilter(this);
}

void GraphicLayer::Forget(const TControl* control) {
  if (pressed_ == control) pressed_ = nullptr;
  if (cursor_of_ == control) {
    cursor_of_ = nullptr;
    if (auto* surface = qobject_cast<QWidget*>(parent())) owner_->CursorToWidget(surface);
  }
}

void GraphicLayer::SetTracking(bool on) {
  auto* surface = qobject_cast<QWidget*>(parent());
  if (!surface || on == tracking_) return;
  tracking_ = on;
  if (!on && cursor_of_) Forget(cursor_of_);
  // A surface that tracks the mouse for a reason of its own keeps doing so.
  if (on && !surface->hasMouseTracking()) {
    surface->setMouseTracking(true);
    turned_tracking_on_ = true;
  } else if (!on && turned_tracking_on_) {
    surface->setMouseTracking(false);
    turned_tracking_on_ = false;
  }
}

bool GraphicLayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != parent()) return false;
  auto* surface = static_cast<QWidget*>(watched);
  bool keep = false;
  switch (event->type()) {
    case QEvent::Paint:
      return Paint(surface, static_cast<QPaintEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      CallGuarded(nullptr, [&] { keep = Mouse(surface, static_cast<QMouseEvent*>(event)); });
      return keep;
    case QEvent::MouseMove:
      if (tracking_) ShowCursorAt(surface, static_cast<QMouseEvent*>(event)->position().toPoint());
      return false;
    case QEvent::ToolTip:
      return ToolTip(surface, static_cast<QHelpEvent*>(event));
    case QEvent::ContextMenu: {
      // A graphic control with no handler of its own leaves the request to the surface's.
      TControl* control = ControlUnder(surface, static_cast<QContextMenuEvent*>(event)->pos());
      if (!control || !control->OnConTextPopup()) return false;
      control->CallEvent(control->OnConTextPopup());
      return true;
    }
    default:
      return false;
  }
}

bool GraphicLayer::Paint(QWidget* surface, QPaintEvent* event) {
  // The widget paints its own face first (QObject::event is public where QWidget's is not); the graphic
  // controls go over it, and Qt paints the child widgets over them once the event returns.
  static_cast<QObject*>(surface)->event(event);
  QPainter painter(surface);
  owner_->PaintGraphicControls(painter, *surface, event->region());
  return true;
}

TControl* GraphicLayer::ControlUnder(QWidget* surface, QPoint pos, bool allow_disabled) const {
  // A press on a child widget that the child leaves unhandled comes on to the surface: the graphic
  // controls beneath the child are covered there.
  if (surface->childAt(pos)) return nullptr;
  return owner_->GraphicControlAt(pos.x(), pos.y(), allow_disabled);
}

bool GraphicLayer::Mouse(QWidget* surface, QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return false;
  const QPoint pos = event->position().toPoint();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      pressed_ = ControlUnder(surface, pos);
      captured_ = pressed_ != nullptr;
      return captured_;
    case QEvent::MouseButtonDblClick: {
      // The second press of a double click raises OnDblClick, and its release clicks nothing. The
      // handler may free the control, its parent and this layer: nothing of them is touched after it.
      TControl* control = ControlUnder(surface, pos);
      pressed_ = nullptr;
      captured_ = control != nullptr;
      if (control) control->CallEvent(control->OnDblClick());
      return control != nullptr;
    }
    default: {  // the release: a click if it comes over the control the button went down on
      if (!captured_) return false;
      captured_ = false;
      TControl* control = pressed_;
      pressed_ = nullptr;
      if (control && control == owner_->GraphicControlAt(pos.x(), pos.y())) control->Click();
      return true;
    }
  }
}

bool GraphicLayer::ToolTip(QWidget* surface, QHelpEvent* event) {
  // A graphic control that shows no hint leaves the surface's own to show, as the framework takes the
  // hint of the nearest control that shows one.
  const TControl* control = ControlUnder(surface, event->pos(), true);
  if (!control || !control->ShowHint() || control->Hint().empty()) return false;
  const TBounds b = control->BoundsRect();
  QToolTip::showText(event->globalPos(), QString::fromStdString(control->Hint()), surface,
                     QRect(b.Left, b.Top, b.Width, b.Height));
  return true;
}

void GraphicLayer::ShowCursorAt(QWidget* surface, QPoint pos) {
  const TControl* control = ControlUnder(surface, pos);
  if (control && control->Cursor() == crDefault) control = nullptr;
  if (control == cursor_of_) return;
  cursor_of_ = control;
  (control ? control : owner_)->CursorToWidget(surface);
}

}  // namespace quillon::vcl
