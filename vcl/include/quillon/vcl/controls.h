// Controls: components that wrap one Qt widget each, with the framework's published properties
// (position and size, Align, Anchors, Cursor, Font, Color, Visible, Enabled, Caption or Text, events),
// and windowed controls that hold other controls and place them by Align and Anchors.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/rtl/component.h"
#include "quillon/rtl/properties.h"
#include "quillon/vcl/align.h"
#include "quillon/vcl/graphics.h"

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

// Type information of TCursor properties: stored forms name cursors (crHourGlass) or give numbers.
const rtl::TTypeInfo& CursorTypeInfo();

class TWinControl;

// A visual component: wraps one QWidget, which it creates, owns and hands out (Widget), so that a Qt
// program can embed it. Its bounds are in the parent's client coordinates, in pixels at 96 per inch.
class TControl : public rtl::TComponent {
  QUILLON_CLASS(TControl)

 public:
  ~TControl() override;

  // The wrapped widget; nullptr only if Qt deleted it (its Qt parent went away), after which the control
  // keeps its values but shows nothing.
  QWidget* Widget() const { return widget_; }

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
  // Moves and sizes the control (negative sizes count as 0); the anchors measure their distances anew
  // from here, and an aligned control's parent arranges its children again.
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

  // Where the control stands in its parent: to the top or bottom of the other children (z-order).
  void BringToFront();

  rtl::TComponent* GetParentComponent() const override;
  void SetParentComponent(rtl::TComponent* AParent) override;
  void Loaded() override;

 protected:
  // `widget` is the control's own new widget (without a parent); the control owns it from here on.
  TControl(rtl::TComponent* AOwner, QWidget* widget);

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
  bool Loading() const { return ComponentState().Contains(rtl::TComponentStateFlag::csLoading); }
  // The application's default error handling for an error that a handler raised: call in a catch block.
  void HandleHandlerError();
  // Runs an event handler with the error handling that keeps errors out of Qt's dispatch.
  void CallEvent(const rtl::TNotifyEvent& event);

 private:
  friend class TWinControl;
  void ParentFontChanged();
  void ParentColorChanged();
  void ApplyCursor();
  void ApplyVisible();

  QPointer<QWidget> widget_;
  TWinControl* parent_ = nullptr;
  TBounds bounds_;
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
};

// A control that holds other controls (its Controls) and can take the keyboard focus.
class TWinControl : public TControl {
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

 protected:
  TWinControl(rtl::TComponent* AOwner, QWidget* widget);
  // The kind's own TabStop (buttons and edit boxes take the focus, panels do not); stored forms hold
  // TabStop only where it differs.
  void InitTabStop(bool v);
  // The part of the client area that aligned children fill (inside a frame or below a caption).
  virtual TBounds AlignArea() const { return {0, 0, ClientWidth(), ClientHeight()}; }
  // Called when the client area changed size (the widget was resized by Qt or by the bounds).
  void ClientResized();
  void BoundsChanged() override;

 private:
  friend class TControl;
  void WidgetResized();
  void InsertControl(TControl* child);
  void RemoveControl(TControl* child);
  std::vector<TWinControl*> TabList() const;
  void ApplyTabOrder();

  std::vector<TControl*> controls_;
  int32_t tab_order_ = -1;  // while reading: the stored value, applied in the parent's Loaded
  bool tab_stop_ = true;
  bool tab_stop_default_ = true;
  bool aligning_ = false;
  bool destroying_ = false;
  TExtent last_client_;
  QObject* resize_watcher_ = nullptr;
};

}  // namespace quillon::vcl

template <>
struct quillon::rtl::EnumNames<quillon::vcl::TAlign> {
  static constexpr std::string_view TypeName = "TAlign";
  static constexpr std::array<std::string_view, 6> Names = {"alNone", "alTop",   "alBottom",
                                                            "alLeft", "alRight", "alClient"};
};
template <>
struct quillon::rtl::EnumNames<quillon::vcl::TAnchorKind> {
  static constexpr std::string_view TypeName = "TAnchorKind";
  static constexpr std::array<std::string_view, 4> Names = {"akLeft", "akTop", "akRight", "akBottom"};
};
