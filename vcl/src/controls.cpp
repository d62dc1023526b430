#include "quillon/vcl/controls.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "device_changes.h"
#include "graphic_layer.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/vcl/application.h"

namespace quillon::vcl {

namespace {

struct CursorName {
  std::string_view name;
  TCursor value;
  Qt::CursorShape shape;
};

constexpr std::array<CursorName, 22> kCursors = {{
    {"crDefault", crDefault, Qt::ArrowCursor},
    {"crNone", crNone, Qt::BlankCursor},
    {"crArrow", crArrow, Qt::ArrowCursor},
    {"crCross", crCross, Qt::CrossCursor},
    {"crIBeam", crIBeam, Qt::IBeamCursor},
    {"crSizeNESW", crSizeNESW, Qt::SizeBDiagCursor},
    {"crSizeNS", crSizeNS, Qt::SizeVerCursor},
    {"crSizeNWSE", crSizeNWSE, Qt::SizeFDiagCursor},
    {"crSizeWE", crSizeWE, Qt::SizeHorCursor},
    {"crUpArrow", crUpArrow, Qt::UpArrowCursor},
    {"crHourGlass", crHourGlass, Qt::WaitCursor},
    {"crDrag", crDrag, Qt::DragCopyCursor},
    {"crNoDrop", crNoDrop, Qt::ForbiddenCursor},
    {"crHSplit", crHSplit, Qt::SplitHCursor},
    {"crVSplit", crVSplit, Qt::SplitVCursor},
    {"crMultiDrag", crMultiDrag, Qt::DragCopyCursor},
    {"crSQLWait", crSQLWait, Qt::WaitCursor},
    {"crNo", crNo, Qt::ForbiddenCursor},
    {"crAppStart", crAppStart, Qt::BusyCursor},
    {"crHelp", crHelp, Qt::WhatsThisCursor},
    {"crHandPoint", crHandPoint, Qt::PointingHandCursor},
    {"crSizeAll", crSizeAll, Qt::SizeAllCursor},
}};

// Turns a left-button release inside a watched widget into a click of its control. One watcher serves
// every control: an object of its own for each would cost a form of many labels a good part of its time.
class ClickWatcher final : public QObject {
 public:
  // The application's watcher, made with the first control that needs it and freed with the application.
  static ClickWatcher& Instance() {
    if (!Current()) Current() = new ClickWatcher(QCoreApplication::instance());
    return *Current();
  }
  static QPointer<ClickWatcher>& Current() {
    static QPointer<ClickWatcher> watcher;
    return watcher;
  }
  void Watch(QWidget* widget, TControl* control) {
    controls_[widget] = control;
    widget->installEventFilter(this);
  }
  // Forgets the control; its widget may be gone already, and another control's may stand at its address.
  void Forget(const QObject* widget, const TControl* control) {
    const auto it = controls_.find(widget);
    if (it != controls_.end() && it->second == control) controls_.erase(it);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto it = controls_.find(watched);
    if (it == controls_.end()) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* widget = static_cast<QWidget*>(watched);
    if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) {
      TControl* control = it->second;
      CallGuarded(nullptr, [control] { control->Click(); });
    }
    return false;
  }

 private:
  using QObject::QObject;
  std::unordered_map<const QObject*, TControl*> controls_;
};

// Watches a container's widget: a resize (by Qt, a layout of a host program, or the window manager)
// places the children again, and the polish before the widget is first shown or drawn makes the
// widgets of the controls inside it. `seen` returns true to keep the event from the widget.
class WidgetWatcher final : public QObject {
 public:
  WidgetWatcher(QObject* parent, std::function<bool(QEvent::Type)> seen)
      : QObject(parent), seen_(std::move(seen)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched != parent() || (type != QEvent::Resize && type != QEvent::PolishRequest &&
                                type != QEvent::Polish && type != QEvent::Show))
      return false;
    bool keep = false;
    CallGuarded(nullptr, [&] { keep = seen_(type); });
    return keep;
  }

 private:
  std::function<bool(QEvent::Type)> seen_;
};

// Raises a control's input events for what happens in one of its widgets.
class InputWatcher final : public QObject {
 public:
  InputWatcher(QObject* parent, TControl* control) : QObject(parent), control_(control) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TControl* control_;
};

}  // namespace

// Positions and sizes are refused beyond what ClampBounds keeps, so that every form read writes back
// as it was.
const rtl::TTypeInfo& CoordinateTypeInfo() {
  static const rtl::TTypeInfo info{.Kind = rtl::TTypeKind::Integer,
                                   .Name = "Integer",
                                   .MinValue = -kMaxCoordinate,
                                   .MaxValue = kMaxCoordinate};
  return info;
}

const rtl::TTypeInfo& CursorTypeInfo() {
  static const rtl::TTypeInfo info = [] {
    rtl::TTypeInfo t{
        .Kind = rtl::TTypeKind::Integer, .Name = "TCursor", .MinValue = -32768, .MaxValue = 32767};
    t.IdentToInt = [](std::string_view s) -> std::optional<int64_t> {
      for (const auto& c : kCursors)
        if (rtl::SameText(c.name, s)) return c.value;
      return std::nullopt;
    };
    t.IntToIdent = [](int64_t v) -> std::optional<std::string> {
      for (const auto& c : kCursors)
        if (c.value == v) return std::string(c.name);
      return std::nullopt;
    };
    t.Idents = [] {
      std::vector<std::string> names;
      for (const auto& c : kCursors) names.emplace_back(c.name);
      return names;
    };
    return t;
  }();
  return info;
}

// ---- TSizeConstraints -----------------------------------------------------------------------------

const rtl::TClass& TSizeConstraints::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TSizeConstraints>("TSizeConstraints", &rtl::TPersistent::StaticClass())
          .Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight,
                    rtl::DefaultValue(int32_t{0}))
          .Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth,
                    rtl::DefaultValue(int32_t{0}))
          .Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight,
                    rtl::DefaultValue(int32_t{0}))
          .Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth,
                    rtl::DefaultValue(int32_t{0}))
          .Build();
  return cls;
}

void TSizeConstraints::Assign(const rtl::TPersistent* Source) {
  const auto* other = dynamic_cast<const TSizeConstraints*>(Source);
  if (!other) {
    rtl::TPersistent::Assign(Source);
    return;
  }
  max_height_ = other->max_height_;
  max_width_ = other->max_width_;
  min_height_ = other->min_height_;
  min_width_ = other->min_width_;
  if (OnChange) OnChange();
}

// ---- TControl -------------------------------------------------------------------------------------

const rtl::TClass& TControl::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TControl>("TControl", &rtl::TComponent::StaticClass())
          .Property("Left", &TControl::Left, &TControl::SetLeft, {.Type = &CoordinateTypeInfo()})
          .Property("Top", &TControl::Top, &TControl::SetTop, {.Type = &CoordinateTypeInfo()})
          .Property("Width", &TControl::Width, &TControl::SetWidth, {.Type = &CoordinateTypeInfo()})
          .Property("Height", &TControl::Height, &TControl::SetHeight, {.Type = &CoordinateTypeInfo()})
          .Property("Align", &TControl::Align, &TControl::SetAlign, rtl::DefaultValue(TAlign::alNone))
          .Property("Anchors", &TControl::Anchors, &TControl::SetAnchors,
                    rtl::DefaultValue(TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop}))
          .Property("Cursor", &TControl::Cursor, &TControl::SetCursor,
                    {.Default = int64_t{crDefault}, .Type = &CursorTypeInfo()})
          .Property("Hint", &TControl::Hint, &TControl::SetHint, rtl::DefaultValue(std::string()))
          .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled, rtl::DefaultValue(true))
          // A font that follows the parent's is the parent's to store.
          .Property("Font", &TControl::Font, &TControl::SetFont,
                    {.IsStored =
                         [](const rtl::TObject& o) { return !static_cast<const TControl&>(o).ParentFont(); }})
          .Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont,
                    {.IsStored =
                         [](const rtl::TObject& o) {
                           const auto& c = static_cast<const TControl&>(o);
                           return c.ParentFont() != c.parent_font_default_;
                         }})
          .Property("Visible", &TControl::Visible, &TControl::SetVisible,
                    {.IsStored =
                         [](const rtl::TObject& o) {
                           const auto& c = static_cast<const TControl&>(o);
                           return c.Visible() != c.visible_default_;
                         }})
          .Event("OnClick", &TControl::OnClick, &TControl::SetOnClick)
          .Build();
  return cls;
}

TControl::TControl(rtl::TComponent* AOwner) : TControl(AOwner, nullptr) {}

TControl::TControl(rtl::TComponent* AOwner, QWidget* widget)
    : rtl::TComponent(AOwner),
      widget_(widget),
      widget_made_(widget != nullptr),
      font_(std::make_unique<TFont>()),
      constraints_(std::make_unique<TSizeConstraints>()) {
  constraints_->OnChange = [this] { ApplyConstraints(); };
  font_->OnChange = [this] {
    if (!font_from_parent_) parent_font_ = false;
    FontChanged();
  };
  FontChanged();
}

TControl::~TControl() {
  // The widget is deleted where it stands: taken out of its window first, it would make Qt walk
  // the window's whole focus chain, for every control of a form that is freed.
  if (parent_ && !parent_->destroying_) InvalidateGraphic(bounds_);
  if (parent_) parent_->RemoveControl(this);
  parent_ = nullptr;
  font_->OnChange = nullptr;
  constraints_->OnChange = nullptr;
  if (ClickWatcher* watcher = ClickWatcher::Current(); watcher && watched_widget_)
    watcher->Forget(watched_widget_, this);
  delete widget_.data();
}

rtl::TComponent* TControl::GetParentComponent() const {
  return parent_;
}

void TControl::SetParentComponent(rtl::TComponent* AParent) {
  if (auto* p = dynamic_cast<TWinControl*>(AParent)) SetParent(p);
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == parent_) return;
  for (TWinControl* p = AParent; p; p = p->parent_)
    if (p == this) throw rtl::Exception("A control cannot be its own parent");
  if (parent_) {
    InvalidateGraphic(bounds_);
    parent_->RemoveControl(this);
    if (graphic_) static_cast<TGraphicControl*>(this)->SurfaceChanged(nullptr);
  }
  parent_ = AParent;
  if (!parent_) {
    if (widget_) widget_->setParent(nullptr);
    return;
  }
  widgets_made_ = false;  // the widget is placed in the new parent's below
  parent_->InsertControl(this);
  anchor_bounds_ = bounds_;
  anchor_parent_ = {parent_->ClientWidth(), parent_->ClientHeight()};
  ParentFontChanged();
  ParentColorChanged();
  ParentShowHintChanged();
  ParentBiDiModeChanged();
  // In a window whose widgets are made the control gets its own at once; otherwise its widget, if it
  // has one, waits outside until the window's are made, and goes in then in the controls' order.
  if (parent_->widgets_made_)
    MakeWidgets();
  else if (widget_ && widget_->parentWidget())
    widget_->setParent(nullptr);
  ApplyBounds(bounds_);
  ApplyVisible();
  if (align_ != TAlign::alNone) parent_->Realign();
  // Placed in a parent, a windowed control gets its window.
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->HandleNeeded();
}

TControl* TControl::Root() {
  TControl* top = this;
  while (top->parent_) top = top->parent_;
  return top;
}

void TControl::WidgetsNeeded() {
  // A control placed in a window whose widgets are made has its own, so the parent of one without
  // has none either: the window is made from the highest control that lacks them.
  TControl* top = this;
  while (top->parent_ && !top->parent_->widgets_made_) top = top->parent_;
  top->MakeWidgets();
  if (auto* window = dynamic_cast<TWinControl*>(Root())) window->ApplyTabOrder();
}

void TControl::MakeWidgets() {
  if (widgets_made_) return;
  widgets_made_ = true;
  if (!widget_made_) {
    widget_made_ = true;
    widget_ = CreateWidget();
    if (widget_) ApplyWidgetValues();
  }
  if (graphic_ && parent_) {
    parent_->GraphicLayerNeeded();
    if (cursor_ != crDefault) parent_->GraphicCursorsChanged();
    static_cast<TGraphicControl*>(this)->SurfaceChanged(parent_->ClientWidget());
  }
  if (widget_ && parent_) {
    QWidget* holder = parent_->ClientWidget();
    if (widget_->parentWidget() != holder) widget_->setParent(holder);
    if (Loading())
      geometry_pending_ = true;  // placed once the form is read, as ApplyBounds does
    else
      ApplyGeometry();
    ApplyVisible();
  }
  if (auto* self = dynamic_cast<TWinControl*>(this))
    for (size_t i = 0; i < self->controls_.size(); ++i) self->controls_[i]->MakeWidgets();
}

void TControl::ApplyWidgetValues() {
  // What a widget of its own would have had from the start is left as Qt makes it.
  FontToWidget();
  ColorToWidget();
  if (cursor_ != crDefault) ApplyCursor();
  if (!enabled_) widget_->setEnabled(false);
  HintToWidget();
  if (parent_ || !parent_bidi_mode_) BiDiModeToWidget();
  const TSizeConstraints& c = *constraints_;
  if (c.MinWidth() || c.MinHeight() || c.MaxWidth() || c.MaxHeight()) ConstraintsToWidget();
  if (watches_clicks_) WatchClicks();
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    self->WatchWidget();
    widget_->setFocusPolicy(self->tab_stop_ ? Qt::StrongFocus : Qt::NoFocus);
  }
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  TBounds b{ALeft, ATop, std::max(0, AWidth), std::max(0, AHeight)};
  const TSizeConstraints& c = *constraints_;
  if (c.MaxWidth() > 0) b.Width = std::min(b.Width, c.MaxWidth());
  if (c.MaxHeight() > 0) b.Height = std::min(b.Height, c.MaxHeight());
  b.Width = std::max(b.Width, c.MinWidth());
  b.Height = std::max(b.Height, c.MinHeight());
  b = ClampBounds(b);
  anchor_bounds_ = b;
  if (parent_) anchor_parent_ = {parent_->ClientWidth(), parent_->ClientHeight()};
  if (b == bounds_) return;
  ApplyBounds(b);
  if (parent_ && align_ != TAlign::alNone) parent_->Realign();
}

void TControl::ApplyBounds(const TBounds& bounds) {
  if (!Loading()) InvalidateGraphic(bounds_);  // where it was
  bounds_ = ClampBounds(bounds);               // a window manager or a host's layout may give anything
  // While a stored form is read, each of Left, Top, Width and Height comes on its own line: the
  // widget is placed once, when the form has been read.
  if (Loading())
    geometry_pending_ = true;
  else
    ApplyGeometry();
  BoundsChanged();
}

void TControl::ApplyGeometry() {
  geometry_pending_ = false;
  InvalidateGraphic(bounds_);
  if (widget_ && !widget_->isWindow())
    widget_->setGeometry(bounds_.Left, bounds_.Top, bounds_.Width, bounds_.Height);
}

void TControl::SetAlign(TAlign v) {
  if (v == align_) return;
  align_ = v;
  if (parent_) parent_->Realign();
}

void TControl::SetAnchors(TAnchors v) {
  anchors_ = v;
  anchor_bounds_ = bounds_;
  if (parent_) anchor_parent_ = {parent_->ClientWidth(), parent_->ClientHeight()};
}

void TControl::SetCursor(TCursor v) {
  if (graphic_ && parent_) parent_->graphic_cursors_ += (v != crDefault) - (cursor_ != crDefault);
  cursor_ = v;
  ApplyCursor();
}

void TControl::ApplyCursor() {
  if (widget_) CursorToWidget(widget_);
  if (graphic_ && parent_) parent_->GraphicCursorsChanged();
}

void TControl::CursorToWidget(QWidget* widget) const {
  if (cursor_ == crDefault) {
    widget->unsetCursor();
    return;
  }
  Qt::CursorShape shape = Qt::ArrowCursor;
  for (const auto& c : kCursors)
    if (c.value == cursor_) shape = c.shape;
  widget->setCursor(QCursor(shape));
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  VisibleChanged();
  if (parent_ && align_ != TAlign::alNone) parent_->Realign();
}

void TControl::ApplyVisible() {
  InvalidateGraphic(bounds_);
  if (!widget_ || !parent_) return;
  // A child that is not hidden shows with its parent: showing it on its own, the costliest step of
  // placing a label, is only needed where the parent is on screen already. A widget outside its
  // parent's (the parent's went away) would show as a window of its own.
  const QWidget* holder = widget_->parentWidget();
  if (!holder || (visible_ && !widget_->isHidden() && !holder->isVisible())) return;
  widget_->setVisible(visible_);
}

void TControl::SetEnabled(bool v) {
  enabled_ = v;
  if (widget_) widget_->setEnabled(v);
  InvalidateGraphic(bounds_);
}

void TControl::SetParentFont(bool v) {
  parent_font_ = v;
  if (v) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  // Most controls of a form already hold the font of the one that holds them; applying it again to
  // the widget would cost as much as making the widget.
  if (!parent_font_ || !parent_ || font_->SameValues(*parent_->Font())) return;
  font_from_parent_ = true;
  font_->Assign(parent_->Font());
  font_from_parent_ = false;
}

void TControl::FontChanged() {
  FontToWidget();
  AdjustSize();
  if (auto* self = dynamic_cast<TWinControl*>(this))
    for (TControl* child : self->controls_) child->ParentFontChanged();
  Perform(CM_FONTCHANGED);
}

void TControl::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  parent_color_ = false;
  ColorChanged();
}

void TControl::SetParentColor(bool v) {
  parent_color_ = v;
  if (v) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!parent_color_ || !parent_) return;
  color_ = parent_->Color();
  ColorChanged();
}

void TControl::FontToWidget() {
  InvalidateGraphic(bounds_);
  if (!widget_) return;
  widget_->setFont(font_->ToQFont());
  if (font_->Color() != clWindowText) {
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(font_->Color()));
    palette.setColor(QPalette::Text, ColorToQColor(font_->Color()));
    widget_->setPalette(palette);
  }
}

void TControl::ColorChanged() {
  ColorToWidget();
  if (auto* self = dynamic_cast<TWinControl*>(this))
    for (TControl* child : self->controls_) child->ParentColorChanged();
}

void TControl::ColorToWidget() {
  InvalidateGraphic(bounds_);
  // The desktop's own colours are left to its style; only fixed colours are painted in.
  if (widget_ && !IsSystemColor(color_)) {
    QPalette palette = widget_->palette();
    palette.setColor(widget_->backgroundRole(), ColorToQColor(color_));
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(true);
  }
}

void TControl::SetText(std::string v) {
  if (v == text_) return;
  text_ = std::move(v);
  TextChanged();
  AdjustSize();
}

void TControl::Click() {
  CallEvent(on_click_);
}

void TControl::CallEvent(const rtl::TNotifyEvent& event) {
  if (!event) return;
  try {
    event(this);
  } catch (...) {
    HandleHandlerError();
  }
}

void TControl::HandleHandlerError() {
  HandleCurrentException(this);
}

void TControl::WatchClicks() {
  watches_clicks_ = true;
  if (!widget_) return;
  ClickWatcher::Instance().Watch(widget_, this);
  watched_widget_ = widget_;
}

void TControl::BringToFront() {
  if (graphic_) {
    if (!parent_) return;
    auto& z = parent_->graphic_controls_;
    if (auto it = std::find(z.begin(), z.end(), this); it != z.end()) std::rotate(it, it + 1, z.end());
    InvalidateGraphic(bounds_);
    return;
  }
  if (QWidget* widget = Widget()) widget->raise();
}

void TControl::Loaded() {
  rtl::TComponent::Loaded();
  if (geometry_pending_) ApplyGeometry();
  AdjustSize();
}

void TControl::WndProc(TMessage& Message) {
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_FONTCHANGED:
      CMFontChanged(Message);
      break;
    default:
      break;
  }
}

intptr_t TControl::Perform(uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  TMessage message{.Msg = Msg, .WParam = WParam, .LParam = LParam, .Result = 0};
  WndProc(message);
  return message.Result;
}

void TControl::Invalidate() {
  if (widget_) widget_->update();
  InvalidateGraphic(bounds_);
}

void TControl::InvalidateGraphic(const TBounds& bounds) const {
  if (!graphic_ || !parent_ || !parent_->widgets_made_ || bounds.Width <= 0 || bounds.Height <= 0) return;
  if (QWidget* surface = parent_->ClientWidget())
    surface->update(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

void TControl::SetHint(std::string v) {
  hint_ = std::move(v);
  ApplyHint();
}

void TControl::SetShowHint(bool v) {
  show_hint_ = v;
  parent_show_hint_ = false;
  ApplyHint();
}

void TControl::SetParentShowHint(bool v) {
  parent_show_hint_ = v;
  if (v) ParentShowHintChanged();
}

void TControl::ParentShowHintChanged() {
  if (!parent_show_hint_ || !parent_) return;
  show_hint_ = parent_->ShowHint();
  ApplyHint();
}

void TControl::ApplyHint() {
  HintToWidget();
  if (auto* self = dynamic_cast<TWinControl*>(this))
    for (TControl* child : self->controls_) child->ParentShowHintChanged();
}

void TControl::HintToWidget() {
  if (!widget_) return;
  QString tip = show_hint_ ? QString::fromStdString(hint_) : QString();
  if (tip != widget_->toolTip()) widget_->setToolTip(std::move(tip));
}

void TControl::SetBiDiMode(TBiDiMode v) {
  bidi_mode_ = v;
  parent_bidi_mode_ = false;
  ApplyBiDiMode();
}

void TControl::SetParentBiDiMode(bool v) {
  parent_bidi_mode_ = v;
  if (v) ParentBiDiModeChanged();
}

void TControl::ParentBiDiModeChanged() {
  if (!parent_bidi_mode_ || !parent_) return;
  bidi_mode_ = parent_->BiDiMode();
  ApplyBiDiMode();
}

void TControl::ApplyBiDiMode() {
  BiDiModeToWidget();
  if (auto* self = dynamic_cast<TWinControl*>(this))
    for (TControl* child : self->controls_) child->ParentBiDiModeChanged();
}

void TControl::BiDiModeToWidget() {
  InvalidateGraphic(bounds_);
  if (widget_)
    widget_->setLayoutDirection(bidi_mode_ == TBiDiMode::bdLeftToRight ? Qt::LeftToRight : Qt::RightToLeft);
}

void TControl::ApplyConstraints() {
  ConstraintsToWidget();
  SetBounds(bounds_.Left, bounds_.Top, bounds_.Width, bounds_.Height);
}

void TControl::ConstraintsToWidget() {
  if (!widget_) return;
  const TSizeConstraints& c = *constraints_;
  // A window's widget is its client area; the limits are of its frame (a form's bounds).
  const bool window = widget_->isWindow();
  const int frame_width = window ? bounds_.Width - ClientWidth() : 0;
  const int frame_height = window ? bounds_.Height - ClientHeight() : 0;
  widget_->setMinimumSize(std::max(0, c.MinWidth() - frame_width), std::max(0, c.MinHeight() - frame_height));
  widget_->setMaximumSize(c.MaxWidth() > 0 ? std::max(0, c.MaxWidth() - frame_width) : QWIDGETSIZE_MAX,
                          c.MaxHeight() > 0 ? std::max(0, c.MaxHeight() - frame_height) : QWIDGETSIZE_MAX);
}

const rtl::TPropInfo& FindPublishable(std::initializer_list<const rtl::TClass*> sources,
                                      std::string_view name) {
  for (const rtl::TClass* source : sources)
    if (const rtl::TPropInfo* p = source->FindProperty(name)) return *p;
  throw std::logic_error("no publishable property " + std::string(name));
}

void TControl::WatchInput(QWidget* widget) {
  if (widget) widget->installEventFilter(new InputWatcher(widget, this));
}

bool InputWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (watched != parent()) return false;
  auto raise = [this](const rtl::TNotifyEvent& e) {
    if (e) CallGuarded(control_, [&] { e(control_); });
  };
  auto* win = dynamic_cast<TWinControl*>(control_);
  switch (event->type()) {
    case QEvent::MouseButtonDblClick:
      raise(control_->OnDblClick());
      break;
    case QEvent::ContextMenu:
      raise(control_->OnConTextPopup());
      break;
    case QEvent::Wheel: {
      const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
      if (dy < 0) raise(control_->OnMouseWheelDown());
      if (dy > 0) raise(control_->OnMouseWheelUp());
      break;
    }
    case QEvent::FocusIn:
      if (win) raise(win->OnEnter());
      break;
    case QEvent::FocusOut:
      if (win) raise(win->OnExit());
      break;
    case QEvent::KeyPress:
      if (win) {
        raise(win->OnKeyDown());
        if (!static_cast<QKeyEvent*>(event)->text().isEmpty()) raise(win->OnKeyPress());
      }
      break;
    case QEvent::KeyRelease:
      if (win && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) raise(win->OnKeyUp());
      break;
    default:
      break;
  }
  return false;
}

const rtl::TClass& TControl::PublishableProperties() {
  static const rtl::TClass cls = [] {
    rtl::ClassBuilder<TControl> b("TControl (publishable)", nullptr);
    b.Property("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode,
               {.IsStored =
                    [](const rtl::TObject& o) { return !static_cast<const TControl&>(o).ParentBiDiMode(); }})
        .Property("Constraints", &TControl::Constraints, &TControl::SetConstraints)
        .Property("DragKind", &TControl::DragKind, &TControl::SetDragKind,
                  rtl::DefaultValue(TDragKind::dkDrag))
        .Property("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode,
                  rtl::DefaultValue(true))
        .Event("OnEndDock", &TControl::OnEndDock, &TControl::SetOnEndDock)
        .Event("OnStartDock", &TControl::OnStartDock, &TControl::SetOnStartDock)
        .Event("OnMouseWheelDown", &TControl::OnMouseWheelDown, &TControl::SetOnMouseWheelDown)
        .Event("OnMouseWheelUp", &TControl::OnMouseWheelUp, &TControl::SetOnMouseWheelUp)
        .Property("Color", &TControl::Color, &TControl::SetColor,
                  {.Default = int64_t{clWindow},
                   .Type = &ColorTypeInfo(),
                   .IsStored =
                       [](const rtl::TObject& o) { return !static_cast<const TControl&>(o).ParentColor(); }})
        .Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor,
                  {.Default = int64_t{crDrag}, .Type = &CursorTypeInfo()})
        .Property("DragMode", &TControl::DragMode, &TControl::SetDragMode,
                  rtl::DefaultValue(TDragMode::dmManual))
        .Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, rtl::DefaultValue(false))
        .Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint,
                  rtl::DefaultValue(true))
        .Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu)
        .Property(
            "ShowHint", &TControl::ShowHint, &TControl::SetShowHint,
            {.IsStored =
                 [](const rtl::TObject& o) { return !static_cast<const TControl&>(o).ParentShowHint(); }})
        .Event("OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick)
        .Event("OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop)
        .Event("OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver)
        .Event("OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag)
        .Event("OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
    // Generation 40 of the framework has no context-popup event.
    if constexpr (kHasContextPopup)
      b.Event("OnConTextPopup", &TControl::OnConTextPopup, &TControl::SetOnConTextPopup);
    return b.Build();
  }();
  return cls;
}

// ---- TWinControl ----------------------------------------------------------------------------------

const rtl::TClass& TWinControl::StaticClass() {
  static const rtl::TClass cls = rtl::ClassBuilder<TWinControl>("TWinControl", &TControl::StaticClass())
                                     .Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder,
                                               rtl::DefaultValue(int32_t{-1}))
                                     .Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop,
                                               {.IsStored =
                                                    [](const rtl::TObject& o) {
                                                      const auto& c = static_cast<const TWinControl&>(o);
                                                      return c.TabStop() != c.tab_stop_default_;
                                                    }})
                                     .Build();
  return cls;
}

TWinControl::TWinControl(rtl::TComponent* AOwner) : TControl(AOwner) {}

TWinControl::TWinControl(rtl::TComponent* AOwner, QWidget* widget) : TControl(AOwner, widget) {
  if (widget) WatchWidget();
}

void TWinControl::WatchWidget() {
  widget_watcher_ = new WidgetWatcher(widget_, [this](QEvent::Type type) { return WidgetEvent(type); });
  widget_->installEventFilter(widget_watcher_);
}

bool TWinControl::WidgetEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::Resize:
      WidgetResized();
      return false;
    case QEvent::PolishRequest:
      // The event loop polishes every new widget: a window that is neither shown nor drawn keeps its
      // controls without widgets until it is.
      return !widgets_made_ && !controls_.empty();
    default:  // polished or shown: it is about to be drawn
      // A widget waiting outside its parent's is polished by the event loop as a window of its own.
      if (!widgets_made_ && (!parent_ || parent_->widgets_made_)) MakeWidgets();
      ApplyTabOrder();
      return false;
  }
}

TWinControl::~TWinControl() {
  if (listens_to_device_changes_) RemoveDeviceChangeListener(this);
  // Out of the parent while still windowed, so that the parent's focus order closes up.
  if (TWinControl* parent = Parent()) {
    parent->RemoveControl(this);
    parent_ = nullptr;
  }
  // The widget goes first, and Qt deletes every widget inside it in one pass; the children follow
  // without theirs, last first, each leaving its owner as it goes. One by one, each child's widget
  // would be searched for in its parent's list of Qt children, in time growing with the square of
  // their number.
  destroying_ = true;
  if (QWidget* widget = widget_) {
    if (widget_watcher_) widget->removeEventFilter(widget_watcher_);
    delete widget;
  }
  while (!controls_.empty()) delete controls_.back();
}

TControl* TWinControl::Controls(int32_t index) const {
  if (index < 0 || index >= ControlCount()) throw rtl::EListError::IndexOutOfBounds(index);
  return controls_[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl* child) {
  if (auto* w = dynamic_cast<TWinControl*>(child)) {
    // A new windowed child comes last in the focus order until a stored form or code places it.
    if (w->tab_order_ < 0) w->tab_order_ = windowed_children_;
    ++windowed_children_;
    TabOrderChanged();
  }
  controls_.push_back(child);
  if (child->graphic_) {
    graphic_controls_.push_back(child);
    if (child->cursor_ != crDefault) ++graphic_cursors_;
  }
}

void TWinControl::RemoveControl(TControl* child) {
  // Children are freed last first, so the search from the back ends at once.
  if (auto it = std::find(controls_.rbegin(), controls_.rend(), child); it != controls_.rend())
    controls_.erase(std::next(it).base());
  if (auto* w = dynamic_cast<TWinControl*>(child)) {
    w->tab_order_ = -1;
    --windowed_children_;
    TabOrderChanged();
  }
  if (child->graphic_) {
    if (auto it = std::find(graphic_controls_.rbegin(), graphic_controls_.rend(), child);
        it != graphic_controls_.rend())
      graphic_controls_.erase(std::next(it).base());
    if (auto* layer = static_cast<GraphicLayer*>(graphic_layer_.data())) layer->Forget(child);
    if (child->cursor_ != crDefault) {
      --graphic_cursors_;
      GraphicCursorsChanged();
    }
  }
  if (child->align_ != TAlign::alNone && !destroying_) Realign();
}

void TWinControl::TabOrderChanged() {
  tab_numbers_stale_ = true;
  Window()->tab_chain_stale_ = true;
}

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list;
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) list.push_back(w);
  // Kept in tab order: tab_order_ holds each sibling's place once the parent is read.
  std::stable_sort(list.begin(), list.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->tab_order_ < b->tab_order_; });
  return list;
}

int32_t TWinControl::TabOrder() const {
  if (!Parent()) return tab_order_;
  if (Loading() || Parent()->Loading()) {
    // The stored values of siblings still to come are measured against those read so far: leave them.
    const auto list = Parent()->TabList();
    return static_cast<int32_t>(std::find(list.begin(), list.end(), this) - list.begin());
  }
  Parent()->NumberTabOrder();
  return tab_order_;
}

void TWinControl::NumberTabOrder() const {
  if (!tab_numbers_stale_) return;
  const auto list = TabList();
  for (size_t i = 0; i < list.size(); ++i) list[i]->tab_order_ = static_cast<int32_t>(i);
  tab_numbers_stale_ = false;
}

void TWinControl::SetTabOrder(int32_t v) {
  if (!Parent() || Loading()) {
    tab_order_ = v;
    if (Parent()) Parent()->TabOrderChanged();
    return;
  }
  auto list = Parent()->TabList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  const auto place = static_cast<size_t>(std::clamp<int32_t>(v, 0, static_cast<int32_t>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(place), this);
  for (size_t i = 0; i < list.size(); ++i) list[i]->tab_order_ = static_cast<int32_t>(i);
  Parent()->TabOrderChanged();
  Parent()->tab_numbers_stale_ = false;
  Parent()->ApplyTabOrder();
}

void TWinControl::ApplyTabOrder() {
  // Once for the whole window when a stored form was read or its widgets were made, not again for each
  // control. The chain is linked anew from the window's top, one focusable widget after the other: Qt
  // moves only the second widget of a pair, and leaves alone a pair whose first widget takes no focus
  // (a panel), so linking each container's own children would leave the containers' blocks unordered.
  TWinControl* window = Window();
  if (!window->tab_chain_stale_ || !window->widgets_made_ || window->Loading()) return;
  window->tab_chain_stale_ = false;
  std::vector<QWidget*> chain;
  window->AppendFocusChain(chain);
  if (QWidget* top = window->widget_; top && !chain.empty()) {
    // The first control follows the window, where the focus starts. Qt sees the chain as a ring, and
    // would take a control that went last as already following the one before it.
    const Qt::FocusPolicy policy = top->focusPolicy();
    if (policy == Qt::NoFocus) top->setFocusPolicy(Qt::TabFocus);  // for this one link
    QWidget::setTabOrder(top, chain.front());
    top->setFocusPolicy(policy);
  }
  for (size_t i = 0; i + 1 < chain.size(); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void TWinControl::AppendFocusChain(std::vector<QWidget*>& chain) const {
  for (const TWinControl* w : TabList()) {
    if (w->widget_ && w->widget_->focusPolicy() != Qt::NoFocus) chain.push_back(w->widget_);
    w->AppendFocusChain(chain);
  }
}

void TWinControl::InitTabStop(bool v) {
  tab_stop_default_ = v;
  SetTabStop(v);
}

void TWinControl::SetTabStop(bool v) {
  tab_stop_ = v;
  if (widget_) widget_->setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus);
}

bool TWinControl::Focused() const {
  return widget_ && widget_->hasFocus();
}

void TWinControl::SetFocus() {
  if (QWidget* widget = Widget()) widget->setFocus(Qt::OtherFocusReason);
}

void TWinControl::BoundsChanged() {
  ClientResized();
}

void TWinControl::WidgetResized() {
  // A host program's layout may size the widget: the control's bounds follow what it did.
  QWidget* w = widget_;
  if (w && !w->isWindow() && !aligning_) {
    const TBounds now{w->x(), w->y(), w->width(), w->height()};
    if (!(now == BoundsRect())) {
      bounds_ = now;
      anchor_bounds_ = now;
    }
  }
  ClientResized();
}

void TWinControl::ClientResized() {
  const TExtent client{ClientWidth(), ClientHeight()};
  if (client == last_client_) return;
  last_client_ = client;
  Realign();
}

void TWinControl::Realign() {
  if (aligning_ || Loading() || controls_.empty()) return;
  aligning_ = true;
  const TExtent client{ClientWidth(), ClientHeight()};
  const TBounds area = AlignArea();
  std::vector<TLayoutItem> items;
  items.reserve(controls_.size());
  for (TControl* c : controls_) {
    // A child placed while this control had no size yet measures its anchors from the first real size.
    if (c->anchor_parent_.Width <= 0 && c->anchor_parent_.Height <= 0) {
      c->anchor_parent_ = client;
      c->anchor_bounds_ = c->bounds_;
    }
    items.push_back(TLayoutItem{.Align = c->align_,
                                .AnchorBits = c->anchors_.Bits(),
                                .Visible = c->visible_,
                                .Anchor = c->anchor_bounds_,
                                .AnchorParent = c->anchor_parent_,
                                .Bounds = c->bounds_});
  }
  ArrangeChildren(client, area, items);
  for (size_t i = 0; i < controls_.size(); ++i)
    if (!(items[i].Bounds == controls_[i]->bounds_)) controls_[i]->ApplyBounds(items[i].Bounds);
  aligning_ = false;
}

void TWinControl::GraphicLayerNeeded() {
  if (graphic_layer_ || !widgets_made_) return;
  QWidget* surface = ClientWidget();
  if (!surface) return;
  graphic_layer_ = new GraphicLayer(surface, this);
  GraphicCursorsChanged();
}

void TWinControl::GraphicCursorsChanged() {
  if (auto* layer = static_cast<GraphicLayer*>(graphic_layer_.data()))
    layer->SetTracking(graphic_cursors_ > 0);
}

TControl* TWinControl::GraphicControlAt(int32_t x, int32_t y, bool AllowDisabled) const {
  for (auto it = graphic_controls_.rbegin(); it != graphic_controls_.rend(); ++it) {
    const TControl* c = *it;
    const TBounds& b = c->bounds_;
    if (x >= b.Left && x - b.Left < b.Width && y >= b.Top && y - b.Top < b.Height && c->ShownAsGraphic() &&
        (AllowDisabled || c->enabled_))
      return *it;
  }
  return nullptr;
}

void TWinControl::PaintGraphicControls(QPainter& painter, const QWidget& surface, const QRegion& area) const {
  // The paint clips to the area: a control is only skipped where that saves time. An area of many
  // pieces (many labels changed at once) is taken by its bounds, or each of thousands of labels would be
  // tested against each piece.
  const QRect bounds = area.boundingRect();
  const bool by_pieces = area.rectCount() > 1 && area.rectCount() <= 16;
  for (TControl* c : graphic_controls_) {
    const TBounds& b = c->bounds_;
    const QRect rect(b.Left, b.Top, b.Width, b.Height);
    if (!c->ShownAsGraphic() || !rect.intersects(bounds) || (by_pieces && !area.intersects(rect))) continue;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.translate(rect.topLeft());
    static_cast<TGraphicControl*>(c)->Paint(painter, surface);
    painter.restore();
  }
}

// ---- TGraphicControl ------------------------------------------------------------------------------

const rtl::TClass& TGraphicControl::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TGraphicControl>("TGraphicControl", &TControl::StaticClass()).Build();
  return cls;
}

TGraphicControl::TGraphicControl(rtl::TComponent* AOwner) : TControl(AOwner) {
  graphic_ = true;
}

QWidget* TGraphicControl::Surface() const {
  return parent_ && parent_->widgets_made_ ? parent_->ClientWidget() : nullptr;
}

QPalette TGraphicControl::PaintPalette(const QWidget& surface) const {
  // What a widget inside the surface would have had: the surface's colours, with the font's colour
  // where the control's font has one of its own.
  QPalette palette = surface.palette();
  if (Font()->Color() != clWindowText) {
    palette.setColor(QPalette::WindowText, ColorToQColor(Font()->Color()));
    palette.setColor(QPalette::Text, ColorToQColor(Font()->Color()));
  }
  if (!DrawnEnabled(surface)) palette.setCurrentColorGroup(QPalette::Disabled);
  return palette;
}

void TWinControl::HandleNeeded() {
  if (window_made_) return;
  window_made_ = true;
  CreateWnd();
}

void TWinControl::RecreateWnd() {
  if (window_made_) CreateWnd();
}

void TWinControl::ListenToDeviceChanges() {
  if (listens_to_device_changes_) return;
  listens_to_device_changes_ = true;
  AddDeviceChangeListener(this);
}

const rtl::TClass& TWinControl::PublishableProperties() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TWinControl>("TWinControl (publishable)", &TControl::PublishableProperties())
          .Property("ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode,
                    rtl::DefaultValue(TImeMode::imDontCare))
          .Property("ImeName", &TWinControl::ImeName, &TWinControl::SetImeName,
                    rtl::DefaultValue(std::string()))
          .Property("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D, rtl::DefaultValue(true))
          .Property("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D,
                    rtl::DefaultValue(true))
          .Event("OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter)
          .Event("OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit)
          .Event("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown)
          .Event("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress)
          .Event("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp)
          .Build();
  return cls;
}

void TWinControl::Loaded() {
  TControl::Loaded();
  ApplyTabOrder();
  last_client_ = {ClientWidth(), ClientHeight()};
  Realign();
}

}  // namespace quillon::vcl
