// Forms: top-level windows that hold controls, read from their stored description when created.
#pragma once

#include <array>
#include <string_view>

#include "quillon/vcl/controls.h"
#include "quillon/vcl_export.h"

namespace quillon::vcl {

// Where a form first appears; the ordinals are the framework's.
enum class TPosition : uint8_t {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter
};
enum class TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };

// A form's bounds are those of its window frame, as the framework gives them: the client area is
// kFrameWidth narrower and kFrameHeight lower (a 4-pixel border around it and a 19-pixel caption above).
inline constexpr int32_t kFrameWidth = 8;
inline constexpr int32_t kFrameHeight = 27;

class QUILLON_VCL_EXPORT TForm : public TWinControl {
  QUILLON_CLASS(TForm)

 public:
  // A form without a stored description (its class reads one in its own constructor, see ReadForm).
  // Forms start hidden.
  explicit TForm(rtl::TComponent* AOwner);
  ~TForm() override;

  int32_t ClientWidth() const override { return std::max(0, Width() - kFrameWidth); }
  int32_t ClientHeight() const override { return std::max(0, Height() - kFrameHeight); }
  void SetClientWidth(int32_t v) { SetWidth(std::min(v, kMaxCoordinate) + kFrameWidth); }
  void SetClientHeight(int32_t v) { SetHeight(std::min(v, kMaxCoordinate) + kFrameHeight); }

  TPosition Position() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  TWindowState WindowState() const { return window_state_; }
  void SetWindowState(TWindowState v);
  // Kept as stored; the layout is used as it stands, at 96 pixels per inch.
  int32_t PixelsPerInch() const { return pixels_per_inch_; }
  void SetPixelsPerInch(int32_t v) { pixels_per_inch_ = v; }
  int32_t TextHeight() const { return text_height_; }
  void SetTextHeight(int32_t v) { text_height_ = v; }

  // Makes the window visible (placed by Position, in WindowState) and raises it; OnShow runs as it appears.
  void Show();
  // Closes the window; closing the main form ends the application's Run.
  void Close();

  const rtl::TNotifyEvent& OnShow() const { return on_show_; }
  void SetOnShow(rtl::TNotifyEvent e) { on_show_ = std::move(e); }
  const rtl::TNotifyEvent& OnHide() const { return on_hide_; }
  void SetOnHide(rtl::TNotifyEvent e) { on_hide_ = std::move(e); }
  const rtl::TNotifyEvent& OnCreate() const { return on_create_; }
  void SetOnCreate(rtl::TNotifyEvent e) { on_create_ = std::move(e); }
  const rtl::TNotifyEvent& OnResize() const { return on_resize_; }
  void SetOnResize(rtl::TNotifyEvent e) { on_resize_ = std::move(e); }

  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;

  // Called by the window: it was shown, hidden, closed, moved or resized by Qt or the window manager.
  void WindowShown();
  void WindowHidden();
  void WindowClosed();
  void WindowGeometryChanged();

 protected:
  // Reads the form's stored description (see rtl::ReadComponentText), then runs OnCreate. A form class
  // calls it in its constructor; errors are the reader's EReadError.
  void ReadForm(std::string_view text);
  void TextChanged() override;
  void BoundsChanged() override;
  void VisibleChanged() override;

 private:
  void PlaceWindow();

  TPosition position_ = TPosition::poDesigned;
  TWindowState window_state_ = TWindowState::wsNormal;
  int32_t pixels_per_inch_ = 96;
  int32_t text_height_ = 13;
  bool syncing_ = false;  // bounds being taken from the window: do not push them back
  bool placed_ = false;   // the window was placed by Position once
  rtl::TNotifyEvent on_show_, on_hide_, on_create_, on_resize_;
};

}  // namespace quillon::vcl

template <>
struct quillon::rtl::EnumNames<quillon::vcl::TPosition> {
  static constexpr std::string_view TypeName = "TPosition";
  static constexpr std::array<std::string_view, 6> Names = {"poDesigned",       "poDefault",
                                                            "poDefaultPosOnly", "poDefaultSizeOnly",
                                                            "poScreenCenter",   "poDesktopCenter"};
};
template <>
struct quillon::rtl::EnumNames<quillon::vcl::TWindowState> {
  static constexpr std::string_view TypeName = "TWindowState";
  static constexpr std::array<std::string_view, 3> Names = {"wsNormal", "wsMinimized", "wsMaximized"};
};
