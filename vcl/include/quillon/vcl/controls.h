// Controls: components with the framework's published properties (position and size, Align, Anchors,
// Cursor, Font, Color, Visible, Enabled, Caption or Text, events): windowed controls, which wrap one Qt
// widget each and hold other controls that they place by Align and Anchors, and graphic controls
// (labels), which have no widget and are painted by the windowed control that holds them.
#pragma once

#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/rtl/component.h"
#include "quillon/rtl/framework_version.h"
#include "quillon/rtl/properties.h"
#include "quillon/vcl/align.h"
#include "quillon/vcl/graphics.h"
#include "quillon/vcl/messages.h"
#include "quillon/vcl_export.h"

class QPainter;

namespace quillon::vcl {

using TAnchors = rtl::TSet<TAnchorKind, uint8_t>;

// A mouse cursor: 0 and the negative numbers name the desktop's standard shapes.
using TCursor = int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

// Type information of positions and sizes: integers from -kMaxCoordinate to kMaxCoordinate, so that the
// form reader refuses what a control could not take as it stands.
QUILLON_VCL_EXPORT const rtl::TTypeInfo& CoordinateTypeInfo();

// Type information of TCursor properties: stored forms name cursors (crHourGlass) or give numbers.
QUILLON_VCL_EXPORT const rtl::TTypeInfo& CursorTypeInfo();

class TWinControl;
class GraphicLayer;

// Whether controls publish OnConTextPopup: generation 40 of the framework has no such event.
inline constexpr bool kHasContextPopup = rtl::kFrameworkVersion >= 50;

// Right-to-left reading and layout; any right-to-left mode mirrors the widget's layout.
enum class TBiDiMode : uint8_t {
  bdLeftToRight,
  bdRightToLeft,
  bdRightToLeftNoAlign,
  bdRightToLeftReadingOnly
};
// How a drag starts and what it does: kept for stored forms, the layer has no docking.
enum class TDragKind : uint8_t { dkDrag, dkDock };
enum class TDragMode : uint8_t { dmManual, dmAutomatic };
// The input method's state: kept for stored forms; the desktop's input method decides.
enum class TImeMode : uint8_t {
  imDisable,
  imClose,
  imOpen,
  imDontCare,
  imSAlpha,
  imAlpha,
  imHira,
  imSKata,
  imKata,
  imChinese,
  imSHanguel,
  imHanguel
};

// The smallest and largest size a control may take; 0 is no limit.
class QUILLON_VCL_EXPORT TSizeConstraints : public rtl::TPersistent {
  QUILLON_CLASS(TSizeConstraints)

 public:
  int32_t MaxHeight() const { return max_height_; }
  int32_t MaxWidth() const { return max_width_; }
  int32_t MinHeight() const { return min_height_; }
  int32_t MinWidth() const { return min_width_; }
  void SetMaxHeight(int32_t v) { Set(max_height_, v); }
  void SetMaxWidth(int32_t v) { Set(max_width_, v); }
  void SetMinHeight(int32_t v) { Set(min_height_, v); }
  void SetMinWidth(int32_t v) { Set(min_width_, v); }
  void Assign(const rtl::TPersistent* Source) override;

  // Called after every change (the control applies the limits to its widget).
  std::function<void()> OnChange;

 private:
  void Set(int32_t& field, int32_t v) {
    field = v < 0 ? 0 : v;
    if (OnChange) OnChange();
  }
  int32_t max_height_ = 0;
  int32_t max_width_ = 0;
  int32_t min_height_ = 0;
  int32_t min_width_ = 0;
};

// A visual component: wraps one QWidget, which it creates, owns and hands out (Widget), so that a Qt
// program can embed it; a graphic control (TGraphicControl) has none and is painted by its parent's.
// Its bounds are in the parent's client coordinates, in pixels at 96 per inch.
//
// The control holds every value itself and makes its widget only when the widget is first needed, as
// the framework makes window handles: a form of many controls is read without a widget for each. The
// widgets of a window (a control without a parent and every control inside it) are made together, in
// the order of the controls, when the window's widget is about to be shown or drawn (Qt polishes it),
// or when any of them is asked for (Widget, Handle, the kinds' typed widgets); not when the event loop
// first runs, so a form that is read and never shown keeps its controls without widgets. A control
// placed in a window whose widgets are made gets its own at once.
class QUILLON_VCL_EXPORT TControl : public rtl::TComponent {
  QUILLON_CLASS(TControl)

 public:
  ~TControl() override;

  // The wrapped widget, made with those of its window if they are not made yet, inside its parent's
  // widget and with every value the control holds. nullptr for a graphic control, which has none (its
  // parent's widget shows it), or if Qt deleted the widget (its Qt parent went away), after which the
  // control keeps its values but shows nothing.
  QWidget* Widget() const {
    if (!widgets_made_) const_cast<TControl*>(this)->WidgetsNeeded();
    return widget_;
  }

  // The windowed control that holds this one (nullptr: none). Setting it moves the widget into the
  // parent's widget and places the control there; the old parent loses it.
  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* AParent);

  int32_t Left() const { return bounds_.Left; }
  int32_t Top() const { return bounds_.Top; }
  int32_t Width() const { return bounds_.Width; }
  int32_t Height() const { return bounds_.Height; }
  void SetLeft(int32_t v) { SetBounds(v, bounds_.Top, bounds_.Width, bounds_.Height); }
  void SetTop(int32_t v) { SetBounds(bounds_.Left, v, bounds_.Width, bounds_.Height); }
  void SetWidth(int32_t v) { SetBounds(bounds_.Left, bounds_.Top, v, bounds_.Height); }
  void SetHeight(int32_t v) { SetBounds(bounds_.Left, bounds_.Top, bounds_.Width, v); }
  // Moves and sizes the control (negative sizes count as 0, and every value is clamped as ClampBounds
  // does); the anchors measure their distances anew from here, and an aligned control's parent arranges
  // its children again.
  virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  TBounds BoundsRect() const { return bounds_; }

  // The size of the area children are placed in; the control's own size unless it has a frame.
  virtual int32_t ClientWidth() const { return bounds_.Width; }
  virtual int32_t ClientHeight() const { return bounds_.Height; }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign v);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors v);

  // The cursor shown over the control; crDefault takes the parent's.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);

  // The control's own font. While ParentFont is true it follows the parent's font; setting the font or
  // any of its values turns ParentFont off.
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* v) { font_->Assign(v); }
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool v);

  TColor Color() const { return color_; }
  void SetColor(TColor v);
  bool ParentColor() const { return parent_color_; }
  void SetParentColor(bool v);

  // The caption (labels, buttons, panels, forms) or text (edit boxes): one text per control.
  const std::string& Caption() const { return text_; }
  void SetCaption(std::string v) { SetText(std::move(v)); }
  virtual std::string Text() const { return text_; }
  virtual void SetText(std::string v);

  const rtl::TNotifyEvent& OnClick() const { return on_click_; }
  void SetOnClick(rtl::TNotifyEvent e) { on_click_ = std::move(e); }
  // Calls OnClick with this control as the sender.
  virtual void Click();

  // Where the control stands in its parent: on top of the other children (z-order). A graphic
  // control goes on top of the other graphic controls, which all lie beneath the windowed ones.
  void BringToFront();

  // The control's window procedure: every message reaches the control here first. The base
  // hands it to Dispatch, the default handling; a kind of control that overrides it acts
  // before or after calling the base.
  virtual void WndProc(TMessage& Message);
  // Sends a message to the control's window procedure and returns its result.
  intptr_t Perform(uint32_t Msg, uintptr_t WParam = 0, intptr_t LParam = 0);
  // Paints the control again at the next chance (a graphic control: its rectangle of its parent's widget).
  void Invalidate();

  // A help text that shows over the control while ShowHint is true. With ParentShowHint
  // (the default) ShowHint follows the parent's.
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string v);
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool v);
  bool ParentShowHint() const { return parent_show_hint_; }
  void SetParentShowHint(bool v);
  // Reading order; with ParentBiDiMode (the default) it follows the parent's.
  TBiDiMode BiDiMode() const { return bidi_mode_; }
  void SetBiDiMode(TBiDiMode v);
  bool ParentBiDiMode() const { return parent_bidi_mode_; }
  void SetParentBiDiMode(bool v);
  TSizeConstraints* Constraints() const { return constraints_.get(); }
  void SetConstraints(TSizeConstraints* v) { constraints_->Assign(v); }
  // The component whose menu the control's context menu is (a reference, not owned).
  rtl::TComponent* PopupMenu() const { return popup_menu_; }
  void SetPopupMenu(rtl::TComponent* v) { popup_menu_ = v; }
  TDragKind DragKind() const { return drag_kind_; }
  void SetDragKind(TDragKind v) { drag_kind_ = v; }
  TCursor DragCursor() const { return drag_cursor_; }
  void SetDragCursor(TCursor v) { drag_cursor_ = v; }
  TDragMode DragMode() const { return drag_mode_; }
  void SetDragMode(TDragMode v) { drag_mode_ = v; }

  // Events raised where the control watches its input (WatchInput): a double click, a
  // context-menu request, the mouse wheel turned down or up. The drag and dock events are
  // kept for stored forms; the layer has no drag and drop of controls.
  const rtl::TNotifyEvent& OnDblClick() const { return on_dbl_click_; }
  void SetOnDblClick(rtl::TNotifyEvent e) { on_dbl_click_ = std::move(e); }
  const rtl::TNotifyEvent& OnConTextPopup() const { return on_context_popup_; }
  void SetOnConTextPopup(rtl::TNotifyEvent e) { on_context_popup_ = std::move(e); }
  const rtl::TNotifyEvent& OnMouseWheelDown() const { return on_wheel_down_; }
  void SetOnMouseWheelDown(rtl::TNotifyEvent e) { on_wheel_down_ = std::move(e); }
  const rtl::TNotifyEvent& OnMouseWheelUp() const { return on_wheel_up_; }
  void SetOnMouseWheelUp(rtl::TNotifyEvent e) { on_wheel_up_ = std::move(e); }
  const rtl::TNotifyEvent& OnDragDrop() const { return on_drag_drop_; }
  void SetOnDragDrop(rtl::TNotifyEvent e) { on_drag_drop_ = std::move(e); }
  const rtl::TNotifyEvent& OnDragOver() const { return on_drag_over_; }
  void SetOnDragOver(rtl::TNotifyEvent e) { on_drag_over_ = std::move(e); }
  const rtl::TNotifyEvent& OnEndDrag() const { return on_end_drag_; }
  void SetOnEndDrag(rtl::TNotifyEvent e) { on_end_drag_ = std::move(e); }
  const rtl::TNotifyEvent& OnStartDrag() const { return on_start_drag_; }
  void SetOnStartDrag(rtl::TNotifyEvent e) { on_start_drag_ = std::move(e); }
  const rtl::TNotifyEvent& OnEndDock() const { return on_end_dock_; }
  void SetOnEndDock(rtl::TNotifyEvent e) { on_end_dock_ = std::move(e); }
  const rtl::TNotifyEvent& OnStartDock() const { return on_start_dock_; }
  void SetOnStartDock(rtl::TNotifyEvent e) { on_start_dock_ = std::move(e); }

  // The properties and events that the framework keeps for its kinds of control to publish
  // (ClassBuilder::Publish), beside those every control publishes.
  static const rtl::TClass& PublishableProperties();

  rtl::TComponent* GetParentComponent() const override;
  void SetParentComponent(rtl::TComponent* AParent) override;
  void Loaded() override;

 protected:
  // A control whose widget CreateWidget makes when it is first needed.
  explicit TControl(rtl::TComponent* AOwner);
  // `widget` is the control's own new widget (without a parent), for kinds that need theirs from the
  // start; the control owns it from here on, and it goes into its parent's widget with the others of
  // its window.
  TControl(rtl::TComponent* AOwner, QWidget* widget);

  // Makes the kind's widget, without a parent, holding the kind's own values (its text, its frame); the
  // base then gives it the values every control has (font, colours, bounds, visibility, cursor, hint).
  virtual QWidget* CreateWidget() { return new QWidget; }
  // The widget if it has been made, without making it: what a kind's setters update.
  QWidget* ExistingWidget() const { return widget_; }

  // Hooks for the kinds of control: the text, font or colour changed; the widget was given new bounds.
  virtual void TextChanged() {}
  virtual void FontChanged();
  virtual void ColorChanged();
  virtual void BoundsChanged() {}
  // Visible changed; the base shows or hides the widget inside its parent.
  virtual void VisibleChanged() { ApplyVisible(); }
  // Stores a text that the widget itself changed (the user typed it), without handing it back.
  void StoreText(std::string v) { text_ = std::move(v); }
  // Runs OnClick when the widget is clicked with the left mouse button, for widgets without a signal.
  void WatchClicks();
  // Sets Visible without acting on it (a form starts hidden).
  void SetVisibleFlag(bool v) { visible_ = v; }
  // A kind of control that starts hidden (a form) says so here, so stored forms leave its Visible out.
  void InitVisible(bool v) {
    visible_default_ = v;
    visible_ = v;
  }
  // A kind of control without a parent to follow (a form) keeps its own font from the start.
  void InitOwnFont() {
    parent_font_default_ = false;
    parent_font_ = false;
  }
  // A label sizes itself to its text: kinds that do so recompute their bounds here.
  virtual void AdjustSize() {}
  // Applies the bounds to the widget and tells the kind of control; no anchor or alignment work.
  void ApplyBounds(const TBounds& bounds);
  // Gives the widget the bounds.
  void ApplyGeometry();
  bool Loading() const { return ComponentState().Contains(rtl::TComponentStateFlag::csLoading); }
  // The application's default error handling for an error that a handler raised: call in a catch block.
  void HandleHandlerError();
  // Runs an event handler with the error handling that keeps errors out of Qt's dispatch.
  void CallEvent(const rtl::TNotifyEvent& event);
  // The default handling of a message: the handler for its number.
  virtual void Dispatch(TMessage& Message);
  // CM_FONTCHANGED: the control's font changed (after it is applied to the widget).
  virtual void CMFontChanged(TMessage&) {}
  // Raises the input events (double click, context menu, wheel, focus and keys) for what
  // happens in `widget`, the control's own widget or a part of it.
  void WatchInput(QWidget* widget);

 private:
  friend class TWinControl;
  friend class TGraphicControl;
  friend class GraphicLayer;
  // Makes the widgets of the window this control is in, from the highest control that lacks them.
  void WidgetsNeeded();
  // Makes this control's widget if it has none, places it in the parent's widget, and does the same for
  // every control inside it, in their order (so Qt stacks and chains them as they were placed).
  void MakeWidgets();
  // The control's values on its new widget.
  void ApplyWidgetValues();
  TControl* Root();
  void ParentFontChanged();
  void ParentColorChanged();
  void FontToWidget();
  void ColorToWidget();
  void ApplyCursor();
  // Gives `widget` the control's cursor (crDefault: none of its own).
  void CursorToWidget(QWidget* widget) const;
  void ApplyVisible();
  void ApplyConstraints();
  void ConstraintsToWidget();
  void ApplyHint();
  void HintToWidget();
  void ApplyBiDiMode();
  void BiDiModeToWidget();
  void ParentShowHintChanged();
  void ParentBiDiModeChanged();
  // A graphic control's rectangle of its parent's widget is due to be painted again.
  void InvalidateGraphic(const TBounds& bounds) const;
  // Whether the parent's widget paints this graphic control: a visible one, or any while designed.
  bool ShownAsGraphic() const { return visible_ || Designing(); }

  QPointer<QWidget> widget_;
  bool graphic_ = false;       // a TGraphicControl: never has a widget
  bool widget_made_ = false;   // made once: a widget that Qt deleted is not made again
  bool widgets_made_ = false;  // this control's widget and those of the controls inside it are in place
  bool watches_clicks_ = false;
  const QObject* watched_widget_ = nullptr;  // where WatchClicks watches, even once Qt deleted it
  TWinControl* parent_ = nullptr;
  TBounds bounds_;
  bool geometry_pending_ = false;  // bounds_ changed while a stored form was read
  TBounds anchor_bounds_;
  TExtent anchor_parent_;
  TAlign align_ = TAlign::alNone;
  TAnchors anchors_{TAnchorKind::akLeft, TAnchorKind::akTop};
  TCursor cursor_ = crDefault;
  bool visible_ = true;
  bool visible_default_ = true;
  bool enabled_ = true;
  std::unique_ptr<TFont> font_;
  bool parent_font_ = true;
  bool parent_font_default_ = true;
  bool font_from_parent_ = false;  // the font is being copied from the parent, so ParentFont stays on
  TColor color_ = clBtnFace;
  bool parent_color_ = false;
  std::string text_;
  rtl::TNotifyEvent on_click_;
  std::string hint_;
  bool show_hint_ = false;
  bool parent_show_hint_ = true;
  TBiDiMode bidi_mode_ = TBiDiMode::bdLeftToRight;
  bool parent_bidi_mode_ = true;
  std::unique_ptr<TSizeConstraints> constraints_;
  rtl::TComponent* popup_menu_ = nullptr;
  TDragKind drag_kind_ = TDragKind::dkDrag;
  TCursor drag_cursor_ = crDrag;
  TDragMode drag_mode_ = TDragMode::dmManual;
  rtl::TNotifyEvent on_dbl_click_;
  rtl::TNotifyEvent on_context_popup_;
  rtl::TNotifyEvent on_wheel_down_;
  rtl::TNotifyEvent on_wheel_up_;
  rtl::TNotifyEvent on_drag_drop_;
  rtl::TNotifyEvent on_drag_over_;
  rtl::TNotifyEvent on_end_drag_;
  rtl::TNotifyEvent on_start_drag_;
  rtl::TNotifyEvent on_end_dock_;
  rtl::TNotifyEvent on_start_dock_;
};

// A control that holds other controls (its Controls) and can take the keyboard focus.
class QUILLON_VCL_EXPORT TWinControl : public TControl {
  QUILLON_CLASS(TWinControl)

 public:
  // Frees the children that are still in it; they leave their owners on the way.
  ~TWinControl() override;

  int32_t ControlCount() const { return static_cast<int32_t>(controls_.size()); }
  // The child at `index` in creation order; EListError outside 0..ControlCount-1.
  TControl* Controls(int32_t index) const;

  // The position in the parent's order of keyboard focus (0 first); -1 without a parent. Setting it
  // moves the control there and renumbers its siblings, as the framework does.
  int32_t TabOrder() const;
  void SetTabOrder(int32_t v);
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool v);

  // Places the children by their Align and Anchors in the client area.
  void Realign();

  bool Focused() const;
  void SetFocus();

  // The widget that children's widgets go into (the control's own widget unless it has an inner area).
  virtual QWidget* ClientWidget() const { return Widget(); }

  void Loaded() override;

  // The control's window is made (CreateWnd) when the control is placed in a parent, or
  // when it is asked for here; RecreateWnd makes it again, which runs CreateWnd once more.
  // Handle is the widget, made as Widget makes it.
  bool HandleAllocated() const { return window_made_; }
  void HandleNeeded();
  QWidget* Handle() {
    HandleNeeded();
    return Widget();
  }
  void RecreateWnd();

  // A 3-D look: kept for stored forms, the desktop's style draws every frame. With
  // ParentCtl3D (the default) it follows the parent's.
  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool v) { ctl3d_ = v; }
  bool ParentCtl3D() const { return parent_ctl3d_; }
  void SetParentCtl3D(bool v) { parent_ctl3d_ = v; }
  TImeMode ImeMode() const { return ime_mode_; }
  void SetImeMode(TImeMode v) { ime_mode_ = v; }
  const std::string& ImeName() const { return ime_name_; }
  void SetImeName(std::string v) { ime_name_ = std::move(v); }

  // Focus and key events, raised where the control watches its input (WatchInput).
  const rtl::TNotifyEvent& OnEnter() const { return on_enter_; }
  void SetOnEnter(rtl::TNotifyEvent e) { on_enter_ = std::move(e); }
  const rtl::TNotifyEvent& OnExit() const { return on_exit_; }
  void SetOnExit(rtl::TNotifyEvent e) { on_exit_ = std::move(e); }
  const rtl::TNotifyEvent& OnKeyDown() const { return on_key_down_; }
  void SetOnKeyDown(rtl::TNotifyEvent e) { on_key_down_ = std::move(e); }
  const rtl::TNotifyEvent& OnKeyPress() const { return on_key_press_; }
  void SetOnKeyPress(rtl::TNotifyEvent e) { on_key_press_ = std::move(e); }
  const rtl::TNotifyEvent& OnKeyUp() const { return on_key_up_; }
  void SetOnKeyUp(rtl::TNotifyEvent e) { on_key_up_ = std::move(e); }

  static const rtl::TClass& PublishableProperties();

  // The graphic control at (x, y) of the client area that the mouse reaches there, the topmost: a
  // visible one, and an enabled one unless AllowDisabled; nullptr if there is none.
  TControl* GraphicControlAt(int32_t x, int32_t y, bool AllowDisabled = false) const;

 protected:
  explicit TWinControl(rtl::TComponent* AOwner);
  TWinControl(rtl::TComponent* AOwner, QWidget* widget);
  // The kind's own TabStop (buttons and edit boxes take the focus, panels do not); stored forms hold
  // TabStop only where it differs.
  void InitTabStop(bool v);
  // The part of the client area that aligned children fill (inside a frame or below a caption).
  virtual TBounds AlignArea() const { return {0, 0, ClientWidth(), ClientHeight()}; }
  // Called when the client area changed size (the widget was resized by Qt or by the bounds).
  void ClientResized();
  void BoundsChanged() override;
  // Called when the control's window is made, and again each time it is made again: a kind
  // of control fills what lives in its window here.
  virtual void CreateWnd() {}
  // From now on the control receives WM_DEVICECHANGE through its WndProc whenever the
  // machine's drives change (the drives service's signal, on the user-interface thread).
  void ListenToDeviceChanges();

 private:
  friend class TControl;
  friend class GraphicLayer;
  // Watches the control's widget: resizes, and the polish and show that need the children's widgets.
  void WatchWidget();
  // What the watcher saw; true keeps the event from the widget.
  bool WidgetEvent(QEvent::Type type);
  // The control at the top of this one's window: the highest parent, or this control.
  TWinControl* Window() { return static_cast<TWinControl*>(Root()); }
  void WidgetResized();
  void InsertControl(TControl* child);
  void RemoveControl(TControl* child);
  // The windowed children in focus order.
  std::vector<TWinControl*> TabList() const;
  // A child came, went or was given a place: the numbers and the window's focus chain are due again.
  void TabOrderChanged();
  // Numbers the windowed children 0, 1, ... in focus order, when a change left gaps or ties.
  void NumberTabOrder() const;
  // Puts the widgets of the window this control is in into Qt's focus chain in focus order, when it
  // changed and the window's widgets are made and read.
  void ApplyTabOrder();
  // The focusable widgets of this control and of the controls inside it, depth first in focus order.
  void AppendFocusChain(std::vector<QWidget*>& chain) const;
  // Puts the layer that paints the graphic children and passes them the mouse on the client widget.
  void GraphicLayerNeeded();
  // Paints the graphic children that meet `area` of the client widget, bottom first.
  void PaintGraphicControls(QPainter& painter, const QWidget& surface, const QRegion& area) const;
  // A graphic child came, went or changed its cursor: the layer watches the mouse's moves while one
  // of them has a cursor of its own (graphic_cursors_).
  void GraphicCursorsChanged();

  std::vector<TControl*> controls_;
  std::vector<TControl*> graphic_controls_;  // the graphic children, bottom first (their z-order)
  int32_t graphic_cursors_ = 0;              // how many of them have a cursor of their own
  QPointer<QObject> graphic_layer_;
  // The place in the parent's focus order; while reading, the stored value, or with gaps and ties once
  // siblings came or went: the parent numbers them again when asked.
  mutable int32_t tab_order_ = -1;
  int32_t windowed_children_ = 0;
  mutable bool tab_numbers_stale_ = false;
  bool tab_chain_stale_ = false;  // kept by the window's top control, for the whole window
  bool tab_stop_ = true;
  bool tab_stop_default_ = true;
  bool aligning_ = false;
  bool destroying_ = false;
  TExtent last_client_;
  QObject* widget_watcher_ = nullptr;
  bool window_made_ = false;
  bool listens_to_device_changes_ = false;
  bool ctl3d_ = true;
  bool parent_ctl3d_ = true;
  TImeMode ime_mode_ = TImeMode::imDontCare;
  std::string ime_name_;
  rtl::TNotifyEvent on_enter_;
  rtl::TNotifyEvent on_exit_;
  rtl::TNotifyEvent on_key_down_;
  rtl::TNotifyEvent on_key_press_;
  rtl::TNotifyEvent on_key_up_;
};

// A control without a window of its own: the windowed control that holds it paints it on its own
// widget, beneath its windowed children, and passes it the mouse presses, clicks and double clicks
// made over it. A kind of graphic control paints itself in Paint.
class QUILLON_VCL_EXPORT TGraphicControl : public TControl {
  QUILLON_CLASS(TGraphicControl)

 protected:
  explicit TGraphicControl(rtl::TComponent* AOwner);
  QWidget* CreateWidget() final { return nullptr; }
  // Paints the control onto `surface`, its parent's widget, with `painter` moved so that (0, 0) is the
  // control's top left and clipped to its bounds.
  virtual void Paint(QPainter& painter, const QWidget& surface) = 0;
  // The colours to paint with on `surface`: the surface's, with the control's font colour, and those
  // of a disabled control when it or the surface is disabled.
  QPalette PaintPalette(const QWidget& surface) const;
  // The parent's widget that shows the control, once the widgets of its window are made; nullptr before.
  QWidget* Surface() const;
  // Whether the control is drawn enabled: it and its parent's widget are.
  bool DrawnEnabled(const QWidget& surface) const { return Enabled() && surface.isEnabled(); }
  // The control now stands on `surface`, its parent's widget, or on none (nullptr): for what a kind
  // keeps on its parent's widget.
  virtual void SurfaceChanged(QWidget* surface) { static_cast<void>(surface); }

 private:
  friend class TControl;
  friend class TWinControl;
};

// The property `name` as the first of `sources` declares it (a PublishableProperties
// catalogue or an ancestor class), for ClassBuilder::Publish. A name none declares is a
// programming error: std::logic_error.
QUILLON_VCL_EXPORT const rtl::TPropInfo& FindPublishable(std::initializer_list<const rtl::TClass*> sources,
                                                         std::string_view name);

}  // namespace quillon::vcl

template <>
struct quillon::rtl::EnumNames<quillon::vcl::TAlign> {
  static constexpr std::string_view TypeName = "TAlign";
  static constexpr std::array<std::string_view, 6> Names = {"alNone", "alTop",   "alBottom",
                                                            "alLeft", "alRight", "alClient"};
};
template <>
struct quillon::rtl::EnumNames<quillon::vcl::TBiDiMode> {
  static constexpr std::string_view TypeName = "TBiDiMode";
  static constexpr std::array<std::string_view, 4> Names = {
      "bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"};
};
template <>
struct quillon::rtl::EnumNames<quillon::vcl::TDragKind> {
  static constexpr std::string_view TypeName = "TDragKind";
  static constexpr std::array<std::string_view, 2> Names = {"dkDrag", "dkDock"};
};
template <>
struct quillon::rtl::EnumNames<quillon::vcl::TDragMode> {
  static constexpr std::string_view TypeName = "TDragMode";
  static constexpr std::array<std::string_view, 2> Names = {"dmManual", "dmAutomatic"};
};
template <>
struct quillon::rtl::EnumNames<quillon::vcl::TImeMode> {
  static constexpr std::string_view TypeName = "TImeMode";
  static constexpr std::array<std::string_view, 12> Names = {
      "imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha",   "imAlpha",
      "imHira",    "imSKata", "imKata", "imChinese",  "imSHanguel", "imHanguel"};
};
template <>
struct quillon::rtl::EnumNames<quillon::vcl::TAnchorKind> {
  static constexpr std::string_view TypeName = "TAnchorKind";
  static constexpr std::array<std::string_view, 4> Names = {"akLeft", "akTop", "akRight", "akBottom"};
};
