// The form being designed, shown at its true size as a window (frame, caption bar, client area)
// for the user to edit with the mouse and the keyboard:
//
//   - with a palette class chosen (SetPlacingClass), a click places a component of it at the
//     click with its own size, a drag places one filling the rectangle drawn; on the form or
//     into the panel or group box under the mouse (Placed follows, and the surface is back to
//     selecting);
//   - a click selects a component, Shift+click adds it to the selection or takes it out, a drag
//     on the form's empty area draws a rubber band and selects what it touches (Ctrl+drag does
//     so inside a panel or group box);
//   - dragging a selected component moves the selection, dragging one of the eight grab handles
//     around a selected control sizes it; one undo step per drag;
//   - Ctrl+arrow moves the selection by one pixel, Shift+arrow sizes it by one pixel,
//     Ctrl+Shift+arrow sizes it by the grid of 8; Del deletes it; Esc stops placing, else
//     selects the parent of the selection.
//
// The form's controls are drawn from their widgets but never get the input: a button does not
// press, an edit box does not take the focus. Controls that are not Visible are shown too. A
// non-visual component shows as a small square with its palette picture, where its Left and
// Top in the stored form put it.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <vector>

#include "quillon/rtl/component.h"

namespace quillon::designer {

class DesignDocument;

class DesignSurface : public QWidget {
  Q_OBJECT

 public:
  // The surface of `document`, which outlives it.
  explicit DesignSurface(DesignDocument& document, QWidget* parent = nullptr);
  ~DesignSurface() override;

  // The class the next click or drag places; nullptr: select mode.
  void SetPlacingClass(const rtl::TClass* cls);
  const rtl::TClass* PlacingClass() const { return placing_; }

  // Where a point of the form's client area is on the surface, and back.
  QPoint FromClient(QPoint client) const;
  QPoint ToClient(QPoint surface) const;
  // The component drawn at a point of the form's client area: a non-visual component's
  // square, else the innermost control there, else the form.
  rtl::TComponent* ComponentAt(QPoint client) const;

  // The side of a grab handle.
  static constexpr int kHandleSize = 6;
  // The eight grab handles of a rectangle of the client area (clockwise from top left), drawn
  // just outside it.
  static std::vector<QRect> HandlesOf(const QRect& r);

  QSize sizeHint() const override;

 signals:
  // A component was placed (the palette shows select mode again).
  void Placed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class Drag { kNone, kPlace, kMove, kSize, kBand, kFormSize };

  void DocumentChanged();
  void Render() const;
  QRect FormRect() const;  // the form's window frame on the surface
  // The innermost control at `client` among the children of `parent`, or nullptr.
  rtl::TComponent* ControlAt(const rtl::TComponent& parent, QPoint client) const;
  // The panel, group box or form that holds what is placed at `client`.
  rtl::TComponent* HolderAt(QPoint client) const;
  // The selected control (and which of its handles) at `client`, or nullptr.
  rtl::TComponent* HandleAt(QPoint client, int* handle) const;
  QRect SizedRect(const QRect& r, int handle, QPoint delta) const;
  std::vector<rtl::TComponent*> MovedComponents() const;
  void FinishDrag(Drag drag, Qt::KeyboardModifiers modifiers);
  void SelectInBand(const QRect& band, bool add);
  void UpdateCursor(QPoint client);

  DesignDocument& document_;
  const rtl::TClass* placing_ = nullptr;
  mutable QPixmap picture_;  // the form's client area as its widgets draw it
  mutable bool picture_valid_ = false;

  Drag drag_ = Drag::kNone;
  bool dragged_ = false;  // the mouse went beyond the drag threshold
  QPoint press_;          // client coordinates
  QPoint now_;
  rtl::TComponent* grabbed_ = nullptr;  // moved or sized, or the holder a placement goes into
  int handle_ = -1;
  rtl::TComponent* band_holder_ = nullptr;
};

}  // namespace quillon::designer
