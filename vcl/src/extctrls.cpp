/*
 * Implements a bevelled panel on top of a QFrame that paints its own caption. The bevel setters
 * store their value and then restyle the widget if there is one; CreateWidget applies the stored
 * values to a new widget, so settings made earlier are not lost. BorderPixels feeds both the drawn
 * line width and the area left for aligned children, which keeps the two in step.
 */
#include "quillon/vcl/extctrls.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace quillon::vcl {

namespace {
// A panel's frame with its caption painted in its middle, on its face: beneath the labels that the
// panel holds, as the framework paints a panel's caption before its graphic controls.
class PanelFrame final : public QFrame {
 public:
  void SetCaption(QString caption) {
    caption_ = std::move(caption);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The frame goes first, so that the caption lies on top of it.
    QFrame::paintEvent(event);
    if (caption_.isEmpty()) return;
    QPainter painter(this);
    // The direction follows the caption's own text rather than the widget's layout, so a Hebrew
    // caption reads correctly in a left-to-right program.
    const int direction = caption_.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    style()->drawItemText(&painter, rect(), Qt::AlignCenter | direction, palette(), isEnabled(), caption_,
                          QPalette::WindowText);
  }

 private:
  QString caption_;
};
}  // namespace

const rtl::TClass& TPanel::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TPanel>("TPanel", &TWinControl::StaticClass())
          .Property("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner,
                    rtl::DefaultValue(TBevelCut::bvNone))
          .Property("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter,
                    rtl::DefaultValue(TBevelCut::bvRaised))
          .Property("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth,
                    {.Default = int64_t{1}, .Type = &CoordinateTypeInfo()})
          .Property<std::string, std::string>("Caption", &TPanel::Text, &TPanel::SetText)
          .Property<TColor, TColor>("Color", &TPanel::Color, &TPanel::SetColor,
                                    {.Default = int64_t{clBtnFace}, .Type = &ColorTypeInfo()})
          .Creatable()
          .Build();
  return cls;
}

TPanel::TPanel(rtl::TComponent* AOwner) : TWinControl(AOwner) {
  InitTabStop(false);
  SetBounds(0, 0, 185, 41);
  WatchClicks();
}

QWidget* TPanel::CreateWidget() {
  auto* frame = new PanelFrame;
  frame->SetCaption(QString::fromStdString(Caption()));
  ApplyBevel(frame);
  return frame;
}

void TPanel::SetBevelOuter(TBevelCut v) {
  bevel_outer_ = v;
  // The cast relies on CreateWidget having made a PanelFrame. Before that the pointer is null and
  // ApplyBevel returns at once.
  ApplyBevel(static_cast<QFrame*>(ExistingWidget()));
}

void TPanel::SetBevelInner(TBevelCut v) {
  bevel_inner_ = v;
  ApplyBevel(static_cast<QFrame*>(ExistingWidget()));
}

void TPanel::SetBevelWidth(int32_t v) {
  // A negative width becomes 0.
  bevel_width_ = std::clamp(v, 0, kMaxCoordinate);
  ApplyBevel(static_cast<QFrame*>(ExistingWidget()));
}

// Each bevel other than bvNone adds its width, bvSpace included: a raised outer and a spaced inner
// bevel of width 2 give 4.
int32_t TPanel::BorderPixels() const {
  int32_t n = 0;
  if (bevel_outer_ != TBevelCut::bvNone) n += bevel_width_;
  if (bevel_inner_ != TBevelCut::bvNone) n += bevel_width_;
  return n;
}

void TPanel::ApplyBevel(QFrame* frame) const {
  if (!frame) return;
  // One frame stands for both bevels: the outer one sets the look, and the inner one counts when
  // there is no outer.
  const TBevelCut shown = bevel_outer_ != TBevelCut::bvNone ? bevel_outer_ : bevel_inner_;
  switch (shown) {
    case TBevelCut::bvNone:
    case TBevelCut::bvSpace:
      frame->setFrameStyle(QFrame::NoFrame);
      break;
    case TBevelCut::bvLowered:
      frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      break;
    case TBevelCut::bvRaised:
      frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
      break;
  }
  frame->setLineWidth(std::max(1, BorderPixels()));
}

void TPanel::TextChanged() {
  if (auto* frame = static_cast<PanelFrame*>(ExistingWidget()))
    frame->SetCaption(QString::fromStdString(Caption()));
}

TBounds TPanel::AlignArea() const {
  // With two bevels of width 1, a client area of 185 by 41 leaves 181 by 37 at (2, 2). A panel
  // smaller than its border gives 0, not a negative size.
  const int32_t b = BorderPixels();
  return {b, b, std::max(0, ClientWidth() - 2 * b), std::max(0, ClientHeight() - 2 * b)};
}

}  // namespace quillon::vcl
