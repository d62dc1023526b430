/*
 * Keeps a form's values and its Qt window in step, in both directions. Changes made on the form go
 * out to the widget through BoundsChanged, VisibleChanged and SetWindowState; what happens to the
 * window comes back through the FormWindow event handlers, which call the Window... methods under
 * CallGuarded. The syncing_ flag marks bounds that came from the window, so that they are not sent
 * back to it. The form's bounds include a fixed frame allowance, while the widget is sized to the
 * client area alone.
 */
#include "quillon/vcl/forms.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include "form_window.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/vcl/application.h"

namespace quillon::vcl {

namespace detail {

void FormWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window given back by the window manager (de-iconified) is not shown anew.
  if (form_ && !event->spontaneous()) CallGuarded(form_, [this] { form_->WindowShown(); });
}

// Iconifying sends a spontaneous hide, which is passed over: the form still counts as visible and
// OnHide stays quiet.
void FormWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (form_ && !event->spontaneous()) CallGuarded(form_, [this] { form_->WindowHidden(); });
}

void FormWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Qt hides the window only after this handler returns, so FormClosed runs before the hide that
  // closing brings. An ignored event means the window stays open, and nothing is reported.
  if (form_ && event->isAccepted()) CallGuarded(form_, [this] { form_->WindowClosed(); });
}

void FormWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (form_) CallGuarded(form_, [this] { form_->WindowGeometryChanged(); });
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (form_) CallGuarded(form_, [this] { form_->WindowGeometryChanged(); });
}

void FormWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (form_ && event->type() == QEvent::WindowStateChange)
    CallGuarded(form_, [this] { form_->WindowGeometryChanged(); });
}

}  // namespace detail

const rtl::TClass& TForm::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TForm>("TForm", &TWinControl::StaticClass())
          .Property<std::string, std::string>("Caption", &TForm::Text, &TForm::SetText)
          .Property("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth, {.Stored = false})
          .Property("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight, {.Stored = false})
          .Property<TColor, TColor>("Color", &TForm::Color, &TForm::SetColor, {.Type = &ColorTypeInfo()})
          .Property("Position", &TForm::Position, &TForm::SetPosition,
                    rtl::DefaultValue(TPosition::poDesigned))
          .Property("WindowState", &TForm::WindowState, &TForm::SetWindowState,
                    rtl::DefaultValue(TWindowState::wsNormal))
          .Property("PixelsPerInch", &TForm::PixelsPerInch, &TForm::SetPixelsPerInch)
          .Property("TextHeight", &TForm::TextHeight, &TForm::SetTextHeight)
          .Event("OnCreate", &TForm::OnCreate, &TForm::SetOnCreate)
          .Event("OnShow", &TForm::OnShow, &TForm::SetOnShow)
          .Event("OnHide", &TForm::OnHide, &TForm::SetOnHide)
          .Event("OnResize", &TForm::OnResize, &TForm::SetOnResize)
          .Creatable()
          .Build();
  return cls;
}

TForm::TForm(rtl::TComponent* AOwner) : TWinControl(AOwner, new detail::FormWindow) {
  // The link is made only once the base is constructed; until then form_ is null and the handlers
  // do nothing but call QWidget's.
  static_cast<detail::FormWindow*>(ExistingWidget())->SetForm(this);
  InitVisible(false);
  InitTabStop(false);
  InitOwnFont();
  // Bounds include the frame, so this gives a client area of 320 by 240.
  SetBounds(0, 0, 320 + kFrameWidth, 240 + kFrameHeight);
}

TForm::~TForm() {
  if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
  // Cuts the link before the base classes are destroyed, so a late hide or move event cannot call
  // into a form that is half gone.
  if (auto* w = static_cast<detail::FormWindow*>(ExistingWidget())) w->SetForm(nullptr);
}

void TForm::ReadForm(std::string_view text) {
  rtl::ReadComponentText(*this, text);
  // Raised after the whole text is read, so the handler finds the stored properties in place.
  CallEvent(on_create_);
}

void TForm::TextChanged() {
  if (QWidget* w = ExistingWidget()) w->setWindowTitle(QString::fromStdString(Caption()));
}

void TForm::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  // The frame is the least size: a width of 0 becomes kFrameWidth, which leaves a client width of
  // 0, not a negative one.
  TWinControl::SetBounds(ALeft, ATop, std::max(AWidth, kFrameWidth), std::max(AHeight, kFrameHeight));
}

void TForm::BoundsChanged() {
  if (QWidget* w = ExistingWidget(); w && !syncing_) {
    w->move(Left(), Top());
    w->resize(ClientWidth(), ClientHeight());
  }
  TWinControl::BoundsChanged();
}

void TForm::SetWindowState(TWindowState v) {
  window_state_ = v;
  QWidget* w = ExistingWidget();
  // A hidden or loading form only remembers the state; VisibleChanged applies it when the form is
  // shown.
  if (!w || !Visible() || Loading()) return;
  switch (v) {
    case TWindowState::wsNormal:
      w->showNormal();
      break;
    case TWindowState::wsMinimized:
      w->showMinimized();
      break;
    case TWindowState::wsMaximized:
      w->showMaximized();
      break;
  }
}

void TForm::PlaceWindow() {
  if (placed_ || !ExistingWidget()) return;
  // Placing happens once, so a form hidden and shown again stays where the user moved it.
  placed_ = true;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  int32_t left = Left();
  int32_t top = Top();
  switch (position_) {
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter:
      // The area's own origin counts, as panels may shift it. In an area 1920 wide starting at x =
      // 0, a form 800 wide gets left = (1920 - 800) / 2 = 560.
      left = area.x() + (area.width() - Width()) / 2;
      top = area.y() + (area.height() - Height()) / 2;
      break;
    default:
      break;
  }
  SetBounds(left, top, Width(), Height());
}

void TForm::VisibleChanged() {
  QWidget* w = ExistingWidget();
  if (!w) return;
  if (!Visible()) {
    w->hide();
    return;
  }
  // Comes before the show calls, so the window does not appear in one place and then jump to
  // another.
  PlaceWindow();
  switch (window_state_) {
    case TWindowState::wsNormal:
      w->showNormal();
      break;
    case TWindowState::wsMinimized:
      w->showMinimized();
      break;
    case TWindowState::wsMaximized:
      w->showMaximized();
      break;
  }
}

void TForm::Show() {
  if (!Visible())
    SetVisible(true);
  else if (QWidget* w = ExistingWidget())
    w->raise();
}

void TForm::Close() {
  if (QWidget* w = ExistingWidget()) w->close();
}

void TForm::WindowShown() {
  SetVisibleFlag(true);
  CallEvent(on_show_);
}

void TForm::WindowHidden() {
  SetVisibleFlag(false);
  CallEvent(on_hide_);
}

void TForm::WindowClosed() {
  if (Application) Application->FormClosed(this);
}

void TForm::WindowGeometryChanged() {
  QWidget* w = ExistingWidget();
  if (!w || syncing_) return;
  if (w->isMaximized())
    window_state_ = TWindowState::wsMaximized;
  else if (w->isMinimized())
    window_state_ = TWindowState::wsMinimized;
  else if (w->isVisible())
    window_state_ = TWindowState::wsNormal;
  // Adds the frame back to the client size, the reverse of what BoundsChanged sends out. The state
  // above is read first, because it can change while the bounds stay equal.
  const TBounds now{w->x(), w->y(), w->width() + kFrameWidth, w->height() + kFrameHeight};
  if (now == BoundsRect()) return;
  syncing_ = true;
  ApplyBounds(now);
  syncing_ = false;
  // Runs with syncing_ cleared, so bounds set by the handler reach the window.
  CallEvent(on_resize_);
}

}  // namespace quillon::vcl
