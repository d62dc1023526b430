// The panel: a container with a bevelled edge and a caption in its middle.
#pragma once

#include <QFrame>
#include <array>

#include "quillon/vcl/controls.h"
#include "quillon/vcl_export.h"

namespace quillon::vcl {

// How a bevel looks; the ordinals are the framework's.
enum class TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

class QUILLON_VCL_EXPORT TPanel : public TWinControl {
  QUILLON_CLASS(TPanel)

 public:
  explicit TPanel(rtl::TComponent* AOwner);
  QFrame* FrameWidget() const { return static_cast<QFrame*>(Widget()); }

  // The outer and inner bevels (raised and none by default) and their width in pixels (1).
  TBevelCut BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TBevelCut v);
  TBevelCut BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TBevelCut v);
  int32_t BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int32_t v);

 protected:
  QWidget* CreateWidget() override;
  void TextChanged() override;
  TBounds AlignArea() const override;

 private:
  void ApplyBevel(QFrame* frame) const;
  int32_t BorderPixels() const;

  TBevelCut bevel_outer_ = TBevelCut::bvRaised;
  TBevelCut bevel_inner_ = TBevelCut::bvNone;
  int32_t bevel_width_ = 1;
};

}  // namespace quillon::vcl

template <>
struct quillon::rtl::EnumNames<quillon::vcl::TBevelCut> {
  static constexpr std::string_view TypeName = "TBevelCut";
  static constexpr std::array<std::string_view, 4> Names = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
};
