// Image lists: a row of same-sized images drawn by index, either the list's own or those of
// a list it adopts by handle (the system's small-icon list) and shares.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "quillon/platform/shell_file_info.h"
#include "quillon/rtl/component.h"
#include "quillon/rtl/properties.h"
#include "quillon/vcl_export.h"

namespace quillon::vcl {

class TCanvas;

using platform::HIMAGELIST;

enum class TDrawingStyle : uint8_t { dsFocus, dsSelected, dsNormal, dsTransparent };

class QUILLON_VCL_EXPORT TImageList : public rtl::TComponent {
  QUILLON_CLASS(TImageList)

 public:
  // An empty list of 16 by 16 images. Needs no Qt application: the images of an adopted
  // list are looked up in the icon theme when first drawn.
  explicit TImageList(rtl::TComponent* AOwner);
  // Frees the list's images unless it shares them (ShareImages), so that freeing a list that
  // adopted the system's leaves the system's whole.
  ~TImageList() override;

  // The list's handle: the adopted one, else the handle of its own images.
  HIMAGELIST Handle() const;
  // Adopts the list of `value` (0: back to an empty list of its own). A handle the list does
  // not know leaves it empty.
  void SetHandle(HIMAGELIST value);
  bool ShareImages() const { return share_images_; }
  void SetShareImages(bool v) { share_images_ = v; }
  TDrawingStyle DrawingStyle() const { return drawing_style_; }
  void SetDrawingStyle(TDrawingStyle v) { drawing_style_ = v; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  int32_t Count() const;
  // Appends an image of its own (scaled to the list's size); returns its index.
  int32_t Add(const QPixmap& image);
  // Draws image `index` with its top-left corner at (x, y); greyed when not `enabled`.
  // An index outside the list draws nothing.
  void Draw(TCanvas* canvas, int32_t x, int32_t y, int32_t index, bool enabled = true);
  // The image at `index` as the list draws it; a null pixmap outside the list.
  QPixmap Image(int32_t index, bool enabled = true);

 private:
  struct Images;
  void Resolve();

  std::shared_ptr<Images> own_;
  HIMAGELIST adopted_ = 0;
  std::vector<std::vector<std::string>> adopted_names_;
  std::vector<QIcon> adopted_icons_;
  bool resolved_ = false;
  bool share_images_ = false;
  TDrawingStyle drawing_style_ = TDrawingStyle::dsNormal;
  int32_t width_ = 16;
  int32_t height_ = 16;
};

// Makes the desktop's icon theme findable where the platform names none (off screen, a
// bare X server): the XDG icon folders on the search path and Adwaita as the fallback.
QUILLON_VCL_EXPORT void EnsureIconTheme();

}  // namespace quillon::vcl

template <>
struct quillon::rtl::EnumNames<quillon::vcl::TDrawingStyle> {
  static constexpr std::string_view TypeName = "TDrawingStyle";
  static constexpr std::array<std::string_view, 4> Names = {"dsFocus", "dsSelected", "dsNormal",
                                                            "dsTransparent"};
};
