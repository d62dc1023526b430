/*
 * Draws the designed form inside a painted window frame and turns mouse and keyboard input into
 * calls on the DesignDocument. A press picks one kind of drag and notes where and on what it
 * began, moves only track the mouse and repaint, and the release hands the drag to FinishDrag,
 * which places, moves, sizes or band-selects. Presses and hit tests are kept in the form's client
 * coordinates, and painting shifts them to the widget's with FromClient. The controls come from a
 * cached picture that the document's Changed signal invalidates; the same signal ends a running
 * drag, whose component pointers may be stale.
 */
#include "design_surface.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "design_document.h"
#include "palette_bitmaps.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/vcl/controls.h"
#include "quillon/vcl/dialogs.h"
#include "quillon/vcl/forms.h"

namespace quillon::designer {
namespace {

constexpr int kMargin = 8;                                      // around the form on the surface
constexpr int kBorder = vcl::kFrameWidth / 2;                   // the window frame's edge
// The frame's height is two borders and the caption, so taking the borders away (kFrameWidth)
// leaves the caption.
constexpr int kCaption = vcl::kFrameHeight - vcl::kFrameWidth;  // the caption bar's height
// Pixels per key press when sizing with Ctrl+Shift and an arrow; mouse drags are not snapped to
// it.
constexpr int kGrid = 8;
// The cursor over each grab handle, clockwise from top left.
constexpr Qt::CursorShape kHandleCursors[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                              Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                              Qt::SizeBDiagCursor, Qt::SizeHorCursor};

// Gives nullptr both for a null component and for a non-visual one; the rest of the code tells
// controls from non-visual components by this.
const vcl::TControl* AsControl(const rtl::TComponent* c) {
  return c && c->Is<vcl::TControl>() ? static_cast<const vcl::TControl*>(c) : nullptr;
}

// The rectangle between two corners a drag went from and to, whichever way it went.
QRect Spanned(QPoint a, QPoint b) {
  // Corners (30,40) and (10,70) give x 10, y 40, width 20, height 30: never a negative size.
  return QRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
               std::abs(a.y() - b.y()));
}

}  // namespace

DesignSurface::DesignSurface(DesignDocument& document, QWidget* parent)
    : QWidget(parent), document_(document) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);  // the cursor shows what a press at a grab handle would do
  connect(&document_, &DesignDocument::Changed, this, &DesignSurface::DocumentChanged);
  // The picture does not show the selection, so a repaint is enough. update() only queues it, so
  // when the document replaces its form and emits Changed right after, no painting happens in
  // between.
  connect(&document_, &DesignDocument::SelectionChanged, this, [this] { update(); });
  // Sets the first minimum size, since the document already holds a form by now.
  DocumentChanged();
}

DesignSurface::~DesignSurface() = default;

// nullptr ends placing. The class stays set over changes of the document; FinishDrag or Escape
// clears it.
void DesignSurface::SetPlacingClass(const rtl::TClass* cls) {
  placing_ = cls;
  setCursor(cls ? Qt::CrossCursor : Qt::ArrowCursor);
}

// The form stands at the margin whatever its own Left and Top are; its Width and Height include
// the frame.
QRect DesignSurface::FormRect() const {
  const vcl::TForm& form = document_.Form();
  return QRect(kMargin, kMargin, form.Width(), form.Height());
}

QPoint DesignSurface::FromClient(QPoint client) const {
  return client + FormRect().topLeft() + QPoint(kBorder, kBorder + kCaption);
}

// The exact inverse of FromClient. Points on the left or top frame edge, the caption or the margin
// before them come out negative.
QPoint DesignSurface::ToClient(QPoint surface) const {
  return surface - FormRect().topLeft() - QPoint(kBorder, kBorder + kCaption);
}

QSize DesignSurface::sizeHint() const {
  return FormRect().size() + QSize(2 * kMargin, 2 * kMargin);
}

void DesignSurface::DocumentChanged() {
  // The components may be new objects: nothing of a drag under way is kept.
  drag_ = Drag::kNone;
  // grabbed_ and band_holder_ point into the old form, which is deleted once the signals are
  // through.
  grabbed_ = band_holder_ = nullptr;
  picture_valid_ = false;
  setMinimumSize(sizeHint());
  updateGeometry();
  update();
}

// Called by paintEvent when the picture is out of date, so several changes before the next paint
// cost one rendering.
void DesignSurface::Render() const {
  const vcl::TForm& form = document_.Form();
  // A pixmap without width or height is null and cannot be painted on, so a client area sized to
  // nothing still gets one pixel.
  const QSize size(std::max(1, form.ClientWidth()), std::max(1, form.ClientHeight()));
  picture_ = QPixmap(size);
  picture_.fill(palette().color(QPalette::Window));
  if (QWidget* w = form.Widget()) {
    // A control that is not Visible is still shown while designed, as the classic designers do;
    // its window is hidden again at once (its parent is never on screen, so nothing else sees it).
    std::vector<QWidget*> hidden;
    // Only controls whose Visible is false are noted, so that the loop after rendering hides
    // exactly these again.
    for (int32_t i = 0; i < form.ComponentCount(); ++i)
      if (const vcl::TControl* c = AsControl(form.Components(i)); c && !c->Visible() && c->Widget()) {
        hidden.push_back(c->Widget());
        c->Widget()->setVisible(true);
      }
    // The form's window is never shown: its widgets draw into the picture, and no input reaches them.
    w->render(&picture_, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    for (QWidget* h : hidden) h->setVisible(false);
  }
  picture_valid_ = true;
}

// ---- where things are

std::vector<QRect> DesignSurface::HandlesOf(const QRect& r) {
  // The handles lie just outside the rectangle and touch it. Their order, clockwise from top left,
  // is the handle number that SizedRect and kHandleCursors use, so all three must change together.
  const int s = kHandleSize;
  const int left = r.x() - s;
  const int right = r.x() + r.width();
  const int top = r.y() - s;
  const int bottom = r.y() + r.height();
  const int cx = r.x() + r.width() / 2 - s / 2;
  const int cy = r.y() + r.height() / 2 - s / 2;
  return {QRect(left, top, s, s),    QRect(cx, top, s, s),       QRect(right, top, s, s),
          QRect(right, cy, s, s),    QRect(right, bottom, s, s), QRect(cx, bottom, s, s),
          QRect(left, bottom, s, s), QRect(left, cy, s, s)};
}

// DesignRect is on the form's client area at every depth, so the same point is passed down
// unchanged. The deepest control under the point wins, and among overlapping siblings the later
// one, as the loop runs backwards. A child is searched only where it contains the point itself.
rtl::TComponent* DesignSurface::ControlAt(const rtl::TComponent& parent, QPoint client) const {
  if (!parent.Is<vcl::TWinControl>()) return nullptr;
  const auto& holder = static_cast<const vcl::TWinControl&>(parent);
  for (int32_t i = holder.ControlCount() - 1; i >= 0; --i) {
    vcl::TControl* child = holder.Controls(i);
    if (!document_.DesignRect(*child).contains(client)) continue;
    rtl::TComponent* inner = ControlAt(*child, client);
    return inner ? inner : child;
  }
  return nullptr;
}

rtl::TComponent* DesignSurface::ComponentAt(QPoint client) const {
  vcl::TForm& form = document_.Form();
  // Non-visual components are tried before the controls, and the last one first, because
  // paintEvent draws them over the picture in ascending order: what is seen on top is what gets
  // picked.
  for (int32_t i = form.ComponentCount() - 1; i >= 0; --i) {
    rtl::TComponent* c = form.Components(i);
    if (!AsControl(c) && document_.DesignRect(*c).contains(client)) return c;
  }
  // A point on the frame or the margin counts as the form, so the result is never null.
  if (!document_.DesignRect(form).contains(client)) return &form;
  rtl::TComponent* c = ControlAt(form, client);
  return c ? c : &form;
}

// Climbs from the component under the point to the nearest one that can hold controls: over a
// button in a panel that is the panel. Over a non-visual component it is the form.
rtl::TComponent* DesignSurface::HolderAt(QPoint client) const {
  rtl::TComponent* c = ComponentAt(client);
  if (!AsControl(c)) return &document_.Form();
  while (c && !DesignDocument::HoldsControls(*c)) c = static_cast<const vcl::TControl*>(c)->Parent();
  return c ? c : &document_.Form();
}

rtl::TComponent* DesignSurface::HandleAt(QPoint client, int* handle) const {
  for (rtl::TComponent* c : document_.Selection()) {
    // The form is sized by its frame edges and a non-visual component has a fixed size, so neither
    // can be grabbed here, although paintEvent draws handles for the latter. When nothing is hit,
    // *handle keeps its value.
    if (c == &document_.Form() || !AsControl(c)) continue;
    const std::vector<QRect> handles = HandlesOf(document_.DesignRect(*c));
    for (size_t i = 0; i < handles.size(); ++i)
      if (handles[i].adjusted(-1, -1, 1, 1).contains(client)) {
        *handle = static_cast<int>(i);
        return c;
      }
  }
  return nullptr;
}

// Moves only the edges that belong to the handle and stops each at the opposite edge, so the size
// never turns negative. With r at (10,10) sized 50 by 20, handle 0 and delta (60,5), left stops at
// 60 and top becomes 15, giving width 0 and height 15.
QRect DesignSurface::SizedRect(const QRect& r, int handle, QPoint delta) const {
  int left = r.x();
  int top = r.y();
  int right = r.x() + r.width();
  int bottom = r.y() + r.height();
  if (handle == 0 || handle == 6 || handle == 7) left = std::min(left + delta.x(), right);
  if (handle == 0 || handle == 1 || handle == 2) top = std::min(top + delta.y(), bottom);
  if (handle == 2 || handle == 3 || handle == 4) right = std::max(right + delta.x(), left);
  if (handle == 4 || handle == 5 || handle == 6) bottom = std::max(bottom + delta.y(), top);
  return QRect(left, top, right - left, bottom - top);
}

// Controls inside another selected one are left out: they travel with it and would otherwise move
// twice.
std::vector<rtl::TComponent*> DesignSurface::MovedComponents() const {
  return document_.OutermostSelected();
}

// ---- drawing

void DesignSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Dark));
  const vcl::TForm& form = document_.Form();
  const QRect frame = FormRect();
  p.fillRect(frame, QColor(0x3c, 0x5a, 0x8c));
  p.setPen(QColor(0x20, 0x30, 0x50));
  // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle's size, hence
  // the -1 here and for the drag outlines.
  p.drawRect(frame.adjusted(0, 0, -1, -1));
  QFont caption_font = font();
  caption_font.setBold(true);
  p.setFont(caption_font);
  p.setPen(Qt::white);
  p.drawText(QRect(frame.x() + kBorder + 4, frame.y() + kBorder, frame.width() - 2 * kBorder - 8, kCaption),
             Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(form.Caption()));
  if (!picture_valid_) Render();
  const QPoint origin = FromClient(QPoint(0, 0));
  p.drawPixmap(origin, picture_);

  p.save();
  // Cuts non-visual components off at the client area's edge. The clip is lifted before the
  // handles are drawn, which may reach onto the frame.
  p.setClipRect(QRect(origin, QSize(form.ClientWidth(), form.ClientHeight())));
  for (int32_t i = 0; i < form.ComponentCount(); ++i) {
    const rtl::TComponent* c = form.Components(i);
    if (AsControl(c)) continue;
    const QRect r = document_.DesignRect(*c).translated(origin);
    p.fillRect(r, palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Shadow));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    const QPixmap bitmap = PaletteBitmapOf(c->ClassType());
    p.drawPixmap(r.x() + (r.width() - bitmap.width()) / 2, r.y() + (r.height() - bitmap.height()) / 2,
                 bitmap);
  }
  p.restore();

  // Grab handles over everything: black for one selected component, grey for several.
  const std::vector<rtl::TComponent*>& selection = document_.Selection();
  const QColor handle_color = selection.size() == 1 ? Qt::black : Qt::gray;
  for (const rtl::TComponent* c : selection) {
    if (c == &form) continue;
    for (const QRect& h : HandlesOf(document_.DesignRect(*c).translated(origin))) p.fillRect(h, handle_color);
  }

  // Below the drag distance no outline is shown, as the release will treat the press as a click.
  if (drag_ == Drag::kNone || !dragged_) return;
  // A difference of two client points, so it holds for the surface and for any parent's
  // coordinates too.
  const QPoint delta = now_ - press_;
  p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  switch (drag_) {
    case Drag::kPlace:
    case Drag::kBand:
      p.drawRect(Spanned(FromClient(press_), FromClient(now_)));
      break;
    case Drag::kMove:
      // The outline follows the mouse freely; SetDesignBounds keeps the component inside its
      // parent only on release.
      for (const rtl::TComponent* c : MovedComponents())
        p.drawRect(document_.DesignRect(*c).translated(origin + delta).adjusted(0, 0, -1, -1));
      break;
    case Drag::kSize:
      if (grabbed_)
        p.drawRect(SizedRect(document_.DesignRect(*grabbed_), handle_, delta)
                       .translated(origin)
                       .adjusted(0, 0, -1, -1));
      break;
    case Drag::kFormSize:
      p.drawRect(QRect(frame.topLeft(), frame.size() + QSize(delta.x(), delta.y())).adjusted(0, 0, -1, -1));
      break;
    case Drag::kNone:
      break;
  }
}

// ---- the mouse

void DesignSurface::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  const QPoint pos = event->position().toPoint();
  const QPoint client = ToClient(pos);
  press_ = now_ = client;
  dragged_ = false;
  grabbed_ = band_holder_ = nullptr;
  vcl::TForm& form = document_.Form();
  const Qt::KeyboardModifiers mods = event->modifiers();

  // Placing comes before all other tests, so a new component can be started on top of a grab
  // handle or another component.
  if (placing_) {
    drag_ = Drag::kPlace;
    // A control goes into the holder under the press, wherever the drag ends; a non-visual
    // component always belongs to the form.
    grabbed_ = placing_->InheritsFrom(vcl::TControl::StaticClass()) ? HolderAt(client) : &form;
    return;
  }
  const QRect frame = FormRect();
  const QRect client_area(FromClient(QPoint(0, 0)), QSize(form.ClientWidth(), form.ClientHeight()));
  // Only the right and bottom edges of the frame size the form. A press on the caption or the left
  // edge falls through and starts a band on the form.
  if (frame.contains(pos) && !client_area.contains(pos) &&
      (pos.x() >= client_area.right() || pos.y() >= client_area.bottom())) {
    drag_ = Drag::kFormSize;
    // An empty selection means the form, so the form is selected while it is sized.
    document_.SetSelection({});
    return;
  }
  int handle = -1;
  if (rtl::TComponent* sized = HandleAt(client, &handle)) {
    drag_ = Drag::kSize;
    grabbed_ = sized;
    handle_ = handle;
    return;
  }
  rtl::TComponent* hit = ComponentAt(client);
  // A plain press on a panel moves it; with Ctrl it starts a band inside the panel, which could
  // not be drawn there otherwise.
  if (hit == &form || ((mods & Qt::ControlModifier) && DesignDocument::HoldsControls(*hit))) {
    drag_ = Drag::kBand;
    band_holder_ = hit;
    return;
  }
  // Shift toggles the component in a copy of the selection and starts no drag. Taking out the last
  // one selects the form.
  if (mods & Qt::ShiftModifier) {
    std::vector<rtl::TComponent*> selection = document_.Selection();
    if (document_.IsSelected(hit))
      std::erase(selection, hit);
    else
      selection.push_back(hit);
    document_.SetSelection(std::move(selection));
    drag_ = Drag::kNone;
    return;
  }
  // Pressing on a component that is already selected keeps the whole selection, so that a group
  // can be dragged by any of its members.
  if (!document_.IsSelected(hit)) document_.SetSelection({hit});
  drag_ = Drag::kMove;
  grabbed_ = hit;
}

void DesignSurface::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ == Drag::kNone) {
    UpdateCursor(ToClient(event->position().toPoint()));
    return;
  }
  now_ = ToClient(event->position().toPoint());
  // Once set, dragged_ stays set, so coming back to the start is still a drag. With a drag
  // distance of 10, going 6 right and 4 down is enough.
  if (!dragged_ && (now_ - press_).manhattanLength() >= QApplication::startDragDistance()) dragged_ = true;
  update();
}

void DesignSurface::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || drag_ == Drag::kNone) return;
  now_ = ToClient(event->position().toPoint());
  // Tested again because the release may be further away than the last move event seen.
  if (!dragged_ && (now_ - press_).manhattanLength() >= QApplication::startDragDistance()) dragged_ = true;
  const Drag drag = drag_;
  // Cleared before FinishDrag, so the drag is over even when that throws.
  drag_ = Drag::kNone;
  try {
    FinishDrag(drag, event->modifiers());
  } catch (const rtl::Exception& e) {
    vcl::MessageDlg(e.Message(), vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK}, 0);
  }
  update();
}

void DesignSurface::FinishDrag(Drag drag, Qt::KeyboardModifiers modifiers) {
  vcl::TForm& form = document_.Form();
  const QPoint delta = now_ - press_;
  switch (drag) {
    case Drag::kPlace: {
      const rtl::TClass* cls = placing_;
      rtl::TComponent* holder = grabbed_ ? grabbed_ : &form;
      const QPoint origin = document_.ClientOriginOf(*holder);
      // A click gives an empty rectangle at the press, for which Place keeps the control's own
      // size.
      const QRect drawn = dragged_ ? Spanned(press_, now_) : QRect(press_, QSize());
      // Clears placing_, which is why the class was copied to cls first.
      SetPlacingClass(nullptr);
      // From the form's client coordinates to the holder's: with the holder's client area starting
      // at (100,50), a press at (130,70) becomes (30,20).
      document_.Place(*cls, holder, drawn.translated(-origin));
      emit Placed();
      return;
    }
    case Drag::kMove: {
      if (!dragged_ || delta.isNull()) return;
      for (rtl::TComponent* c : MovedComponents())
        document_.SetDesignBounds(*c, document_.BoundsInParent(*c).translated(delta));
      // Once after the loop, so that moving several components is a single undo step. It emits
      // Changed, which resets grabbed_, so nothing of the drag may be used afterwards.
      document_.Modified();
      return;
    }
    case Drag::kSize: {
      if (!dragged_ || !grabbed_) return;
      const QRect now = document_.DesignRect(*grabbed_);
      const QRect sized = SizedRect(now, handle_, delta);
      // The new size is worked out on the form's client area and then shifted into the parent's. A
      // control at (110,60) on the form and (10,10) in its parent is shifted by (-100,-50), so a
      // left edge dragged to 105 becomes 5.
      document_.SetDesignBounds(
          *grabbed_, sized.translated(document_.BoundsInParent(*grabbed_).topLeft() - now.topLeft()));
      document_.Modified();
      return;
    }
    case Drag::kBand: {
      if (!dragged_) {
        // A click without a drag selects what was pressed, the form or the Ctrl-clicked holder;
        // with Shift the selection stays as it is.
        if (!(modifiers & Qt::ShiftModifier)) document_.SetSelection({band_holder_});
        return;
      }
      SelectInBand(Spanned(press_, now_), modifiers & Qt::ShiftModifier);
      return;
    }
    case Drag::kFormSize: {
      if (!dragged_) return;
      // For the form the size is that of the client area, and the position plays no part in the
      // drag.
      document_.SetDesignBounds(form,
                                QRect(0, 0, form.ClientWidth() + delta.x(), form.ClientHeight() + delta.y()));
      document_.Modified();
      return;
    }
    case Drag::kNone:
      return;
  }
}

// Selects what the band touches, even partly, but only direct children of the component the band
// began on; non-visual components count as children of the form. With `add` the old selection is
// kept and nothing enters twice. A band that catches nothing selects the form, unless `add` kept
// something.
void DesignSurface::SelectInBand(const QRect& band, bool add) {
  vcl::TForm& form = document_.Form();
  std::vector<rtl::TComponent*> chosen;
  if (add)
    for (rtl::TComponent* c : document_.Selection())
      if (c != &form) chosen.push_back(c);
  for (int32_t i = 0; i < form.ComponentCount(); ++i) {
    rtl::TComponent* c = form.Components(i);
    const vcl::TControl* control = AsControl(c);
    const rtl::TComponent* holder = control ? static_cast<const rtl::TComponent*>(control->Parent()) : &form;
    if (holder != band_holder_) continue;
    if (document_.DesignRect(*c).intersects(band) && !(add && document_.IsSelected(c))) chosen.push_back(c);
  }
  document_.SetSelection(std::move(chosen));
}

// Runs on moves without a drag, so the cursor chosen at the press stays during one. HandleAt sets
// the number whenever it finds a component, so the -1 never becomes an index.
void DesignSurface::UpdateCursor(QPoint client) {
  int handle = -1;
  Qt::CursorShape shape = placing_ ? Qt::CrossCursor : Qt::ArrowCursor;
  if (!placing_ && HandleAt(client, &handle)) shape = kHandleCursors[handle];
  if (cursor().shape() != shape) setCursor(shape);
}

// ---- the keyboard

void DesignSurface::keyPressEvent(QKeyEvent* event) {
  // Drops other modifiers, such as the keypad flag that arrow keys can carry, which would defeat
  // the exact comparisons below.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
  int dx = 0;
  int dy = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      dx = -1;
      break;
    case Qt::Key_Right:
      dx = 1;
      break;
    case Qt::Key_Up:
      dy = -1;
      break;
    case Qt::Key_Down:
      dy = 1;
      break;
    case Qt::Key_Delete:
      document_.DeleteSelection();
      return;
    case Qt::Key_Escape:
      // Gives up the placing or the drag without touching the document, which FinishDrag alone
      // would have changed. Placed is emitted here too, as placing has ended.
      if (placing_ || drag_ != Drag::kNone) {
        drag_ = Drag::kNone;
        SetPlacingClass(nullptr);
        emit Placed();
        update();
      } else if (const vcl::TControl* control = AsControl(document_.Selection().front())) {
        // Goes one level out, from a button to its panel and then to the form; with several
        // selected, the first one decides.
        document_.SetSelection({control->Parent()});
      } else {
        document_.SetSelection({});
      }
      return;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  if (mods == Qt::ControlModifier)
    document_.MoveSelection(dx, dy);
  else if (mods == Qt::ShiftModifier)
    document_.ResizeSelection(dx, dy);
  else if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
    document_.ResizeSelection(dx * kGrid, dy * kGrid);
  else
    QWidget::keyPressEvent(event);
}

}  // namespace quillon::designer
